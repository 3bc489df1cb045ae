#pragma once
// The two concrete forms of a destructible wall, and two small components:
// - WallSegment: one segment of a WallSegmentSet, belonging to an owner prop.
//   Its health comes from the config tables (the owner's physics-object row,
//   its column 15 naming a piece row); losing health plays the owner's damaged
//   or destroyed effect and shades the segment (1 - health / full health; 0
//   while it has no full health). Its collision mesh follows the shown mesh.
// - WallSegmentSet: drives its segments by index (the index is also part of
//   the network id of a segment's blocks); by-index operations with an index
//   outside the arrays are logged and ignored, since indices come from battle
//   messages.
// - StandaloneWall: a wall on its own that moves, breaks block by block,
//   repairs as a whole and tells listeners when it goes.
// - WallBreakEffect plays an effect where its wall was when the wall goes.
// - PropRequestSender sends an interaction request for the scene prop it sits on.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "config/tables/SceneObjectRules.h"
#include "engine/physics/Collider.h"
#include "render/props/SceneProp.h"
#include "world/walls/DestructibleWall.h"
#include "world/walls/SceneTriggers.h"

namespace kestrel::world {

/// What a segment reads of its owner prop's data.
struct SegmentOwnerData {
  int32_t physicsObjectId = 0;
  int32_t destroyedEffectId = 0;
  int32_t damagedEffectId = 0;
  /// 0, 1 or 2, read by the thrown-object code.
  int32_t surfaceMaterialKind = 0;
};

/// The scene prop that owns wall segments.
class SegmentOwnerProp final : public render::ScenePropBase {
 public:
  std::shared_ptr<SegmentOwnerData> data;
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<SegmentOwnerProp>(*this); }
};

class WallSegmentSet;

/// What the battle's segments went through: block hits, blocks broken, and
/// segments left without a standing block. Reset when a battle starts.
struct WallSegmentTally {
  int hits = 0;
  int blocksBroken = 0;
  int segmentsBroken = 0;
};

class WallSegment final : public DestructibleWall {
 public:
  /// Shader property of the wall shader: how damaged the segment looks (0 to 1).
  static constexpr const char* kDamageShadeProperty = "_DamageShade";
  static constexpr const char* kBlockerTag = "WallBlocker";
  static constexpr const char* kBlockerLayer = "Blocker";

  int GetIndexInSet() const { return indexInSet_; }
  WallSegmentSet* GetSet() const { return set_.get(); }
  const SegmentOwnerProp* GetOwnerProp();
  float GetHealth() const { return durability_ ? durability_->Current() : health_; }
  float GetFullHealth() const { return durability_ ? durability_->Maximum() : 0.0f; }
  bool IsActive() const { return active_; }
  const std::vector<engine::Ref<engine::GameObject>>& GetChildren() const { return children_; }

  void SetUpSegment();
  void FindIndexInSet();
  void CollectChildren();
  void SetHealth(float value);
  void UpdateDamageShade();
  void UpdateCollisionMesh(engine::Ref<engine::Mesh> mesh);
  void Activate();
  void Deactivate() override;
  void EnsureInactiveState();
  void HitBlocks(const std::vector<int32_t>& blocks, engine::Vector3 hitPoint);
  void RepairBlocks(const std::vector<int32_t>& blocks);

  using Tally = WallSegmentTally;
  static const Tally& GetTally();
  static void ResetTally();

  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Start() override;
  void OnPostSetup() override { FindIndexInSet(); }
  void OnBlockHit(int block) override;
  void OnBlockBroken(int block) override;

 private:
  std::vector<engine::Ref<engine::GameObject>> children_;
  int indexInSet_ = 0;
  engine::Ref<WallSegmentSet> set_;
  engine::Ref<SegmentOwnerProp> owner_;
  engine::Ref<engine::MeshCollider> collisionMesh_;
  engine::Ref<engine::MeshRenderer> meshRenderer_;
  // Without a durability row the segment only keeps the value it is given.
  std::optional<config::PieceDurability> durability_;
  float health_ = 0;
  bool active_ = true;
};

class WallSegmentSet final : public engine::Behaviour {
 public:
  std::vector<engine::Ref<WallSegment>> segments;
  engine::Ref<engine::Transform> probeAnchor;

  bool IsActive() const { return active_; }
  void ApplyProbeAnchors();
  void Activate();
  void Deactivate();
  void EnsureInactiveState();
  void HideIfActive();
  void SetLocalPose(engine::Vector3 position, engine::Quaternion rotation);
  void DeactivateSegment(int segment);
  void HitSegment(int segment, const std::vector<int32_t>& blocks);
  void RepairSegment(int segment, const std::vector<int32_t>& blocks);
  void RestoreSegment(int segment, const std::vector<int32_t>& standing);
  /// 0 for an index outside the segments.
  float GetSegmentHealth(int segment);
  void SetSegmentHealth(int segment, float value);
  void ShowSegmentChild(int segment, int child);
  void HideSegmentChild(int segment, int child);
  void HideAllSegments();

  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  void Start() override { ApplyProbeAnchors(); }

 private:
  /// The segment at the index, or null with a log.
  WallSegment* At(int segment, const char* what);
  bool active_ = true;
};

class StandaloneWall final : public DestructibleWall {
 public:
  bool IsActive() const { return active_; }
  void Activate();
  void SetLocalPose(engine::Vector3 position, engine::Quaternion rotation);
  void Deactivate() override;
  void EnsureInactiveState();
  void HideIfActive();
  void RepairAll();
  void HitBlocks(const std::vector<int32_t>& blocks, engine::Vector3 hitPoint);
  void BreakBlocks(const std::vector<int32_t>& blocks);
  void RepairBlocks(const std::vector<int32_t>& blocks);
  /// Raised by Deactivate; callbacks are called in the order added.
  void AddGone(std::function<void()> callback);

  std::unique_ptr<engine::Component> Clone() const override;

 private:
  bool active_ = true;
  std::vector<std::function<void()>> gone_;
};

class WallBreakEffect final : public engine::Behaviour {
 public:
  static constexpr int32_t kDefaultEffectId = 1098;
  int32_t effectId = kDefaultEffectId;
  void Play();
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<WallBreakEffect>(*this); }

 protected:
  void Awake() override;
};

/// Sends the prop's requests; also relays the scene's triggers: while enabled
/// the zone's event, each trigger's event and a twin trigger's first event
/// send the relay request at once, a twin trigger's second event after the
/// battle settings' relay delay (a disable drops a pending one).
class PropRequestSender final : public engine::Behaviour {
 public:
  static constexpr uint32_t kPropKind = 6;
  static constexpr int kRelayRequestKind = 100;
  int32_t propId = 0;
  engine::Ref<ZoneVolume> zone;
  std::vector<engine::Ref<SceneTrigger>> triggers;
  std::vector<engine::Ref<SceneTwinTrigger>> twinTriggers;

  void Send(int action);
  /// One battle request of the kind carrying the prop's packed id.
  void SendRequest(int kind) { Send(kind); }
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine SendAfterDelay();
  struct Hook {
    engine::Ref<engine::Behaviour> source;
    int token;
    int kind;  // 0 zone, 1 trigger, 2 twin first, 3 twin second
  };
  std::vector<Hook> hooks_;
  engine::CoroutinePtr pending_;
};

/// Turns on the box collider of a wall object that carries the blocker tag on the blocker layer.
void ApplyWallBlocker(engine::GameObject& wall);

/// The wall components by type name for scene and prefab files ("Id", and a wall's "Asset" as a resource path).
void RegisterWallComponents();

}  // namespace kestrel::world
