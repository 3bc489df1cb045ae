#pragma once
// The battle's device zones (areas that placed objects open, such as a field
// around a device) by key, asked whether a point lies in a zone of another
// owner; the local player's zone screen effect, switched by the zone the view
// is in and by the followed object; and the markers' view of a marked
// object. Main thread only.

#include <cstdint>
#include <map>
#include <string>

#include "battle/context/MarkedObjects.h"
#include "core/BattleSingleton.h"
#include "ecs/PackedId.h"
#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Vector.h"
#include "render/SharedMaterialRef.h"

namespace kestrel::settings {

/// A zone a device made (the world's device zones implement it).
class IBattleZone {
 public:
  virtual ~IBattleZone() = default;
  virtual int32_t GetKey() const = 0;
  virtual int32_t GetOwnerId() const = 0;
  virtual bool Contains(const engine::Vector3& point) const = 0;
  /// The engine object that gives the zone its shape; the registry destroys it with the zone.
  virtual engine::Ref<engine::Object> GetShapeObject() const = 0;
};

/// A zone's shape: the engine object whose collider answers the containment test.
class ZoneShape {
 public:
  explicit ZoneShape(engine::Ref<engine::Object> shape) : shape_(shape) {}
  engine::Ref<engine::Object> GetShape() const { return shape_; }
  /// Whether the shape's collider holds the point (false without a live collider).
  bool Contains(const engine::Vector3& point) const;
  void Destroy();

 private:
  engine::Ref<engine::Object> shape_;
};

/// The zones of the running battle, on the battle manager's object for the battle's life.
class BattleZoneRegistry final : public BattleSingleton<BattleZoneRegistry> {
 public:
  static constexpr const char* kTypeName = "BattleZoneRegistry";
  /// The running battle's registry, made on the battle manager when it has none; null without a battle.
  static BattleZoneRegistry* Ensure();

  /// Null and a key already held are logged and ignored (the first zone stays).
  void Register(IBattleZone* zone);
  /// Removes the zone and destroys its shape; false when the key is absent.
  bool Remove(int32_t key);
  /// Whether a zone of another owner holds the point (in key order).
  bool IsInsideAny(int32_t ownerToSkip, const engine::Vector3& point) const;
  /// The first zone (in key order) that holds the point, of any owner; null for none.
  IBattleZone* ZoneAt(const engine::Vector3& point) const;
  /// Whether the point lies in a zone of that owner (zone devices file their team as the owner).
  bool IsInsideOwn(int32_t owner, const engine::Vector3& point) const;
  /// Destroys every zone's shape and forgets them all; then the keeper of the zones hears it.
  void DestroyAll();
  /// Whoever owns the zones the registry points to (the device zones), told after DestroyAll.
  using ClearedHook = void (*)();
  static void SetClearedHook(ClearedHook hook);
  size_t Count() const { return zones_.size(); }
  IBattleZone* Find(int32_t key) const;

 private:
  std::map<int32_t, IBattleZone*> zones_;
};

class ZoneQuery {
 public:
  /// Whether the point lies in a zone of another owner of the running battle (false without one).
  static bool IsInTeamZone(int32_t ownerId, const engine::Vector3& point);
  /// Whether the point lies in a zone of the team itself (false without a battle).
  static bool IsInOwnTeamZone(int32_t teamId, const engine::Vector3& point);
};

/// The two flags a zone (or a followed device) gives the screen effect.
class IZoneEffectFlags {
 public:
  virtual ~IZoneEffectFlags() = default;
  virtual bool GetFlagA() const = 0;
  virtual bool GetFlagB() const = 0;
};

/// The followed object's own conditions (a device answers them; the local agent is asked directly).
class IFollowedCondition {
 public:
  virtual ~IFollowedCondition() = default;
  /// The disabling effect (with flag A) and the second condition (with flag B).
  virtual bool HasZoneCondition(bool flagA) const = 0;
};

/// The local player's zone screen effect: a behaviour switched on and off and a material amount.
class ZoneScreenEffect final : public BattleSingleton<ZoneScreenEffect> {
 public:
  static constexpr const char* kTypeName = "ZoneScreenEffect";
  /// The camera rig's part that draws the effect, and the float it reads the amount from.
  static constexpr const char* kPartName = "ZoneEffect";
  static constexpr const char* kAmountProperty = "_Amount";
  /// The behaviour switched (none: only the amount is kept).
  engine::Ref<engine::Behaviour> effect;

  /// The shared material the amount is written to (with the current amount at once); the part is also
  /// the behaviour switched when none is set. A part without a material gets one of its own, so the
  /// amount is never dropped. A null part unbinds.
  void SetTarget(engine::Ref<render::SharedMaterialRef> part, const std::string& property);
  engine::Ref<render::SharedMaterialRef> GetTarget() const { return target_; }
  int GetAmountPropertyId() const { return propertyId_; }
  /// Binds to the battle manager's rig part when it has one; false otherwise.
  bool BindRigPart();

  /// Mode 2 for flag A of the zone or the followed object's disabling effect; else 1 for flag B of
  /// the zone or the followed object's second condition; else 0. The zone may be null.
  static void Apply(const IZoneEffectFlags* zone);
  /// Apply with the flags of the zone that holds the battle camera (none when it gives no flags).
  static void ApplyAtView();
  /// The followed object's condition: the session's focus when it answers conditions or gives
  /// zone flags; false otherwise.
  static bool FollowedHas(bool flagA);
  /// 0 off; 1 on with amount 0; 2 on with amount 1; another mode does nothing.
  void SetMode(int32_t mode);
  void SetEnabled(bool on);
  /// Clamped to 0..1.
  void SetAmount(float amount);
  float GetAmount() const { return amount_; }
  /// The switched behaviour's own flag (the last one set without a behaviour).
  bool IsEnabled() const;

 protected:
  /// A manager whose rig was not ready when the effect was added gives its part now.
  void Start() override {
    if (!target_) BindRigPart();
  }

 private:
  float amount_ = 0;
  bool enabled_ = false;
  engine::Ref<render::SharedMaterialRef> target_;
  int propertyId_ = 0;
};

/// What a marked object gives its marker, read through its MarkerTarget.
class IMarkedObject {
 public:
  virtual ~IMarkedObject() = default;
  /// 0 to 100.
  virtual float GetMarkPercent() const { return 0; }
  virtual bool IsMarkPlain() const { return true; }
  virtual bool IsMarkActive() const = 0;
  virtual const std::string& GetMarkCaption() const;
  virtual const std::string& GetMarkIconCaption() const;
  virtual const std::string& GetMarkCaption2() const;
  virtual const std::string& GetMarkName() const;
  virtual engine::Color GetMarkNameColour() const { return engine::Color::white(); }
  virtual engine::Color GetMarkIconColour() const { return engine::Color::white(); }
  virtual engine::Vector3 GetMarkPosition() const = 0;
  virtual bool IsMarkedFor(int32_t side) const { (void)side; return true; }
};

/// The markers' view of a marked object: its id and its data, the position lifted by the
/// interface's marker height offset and the percentage as a fraction.
class MarkerTarget final : public battle::IMarkerTarget {
 public:
  MarkerTarget(ecs::PackedId id, IMarkedObject* source) : Id(id), Source(source) {}
  ecs::PackedId Id;
  IMarkedObject* Source;
  float GetFill() const override { return Source->GetMarkPercent() / 100.0f; }
  bool IsPlain() const override { return Source->IsMarkPlain(); }
  bool IsActive() const override { return Source->IsMarkActive(); }
  std::string GetCaption() const override { return Source->GetMarkCaption(); }
  std::string GetIconCaption() const override { return Source->GetMarkIconCaption(); }
  std::string GetCaption2() const override { return Source->GetMarkCaption2(); }
  std::string GetDisplayName() const override { return Source->GetMarkName(); }
  engine::Color GetNameColour() const override { return Source->GetMarkNameColour(); }
  engine::Color GetIconColour() const override { return Source->GetMarkIconColour(); }
  engine::Vector3 GetWorldPosition() const override;
  bool IsShownToSideTwo() const override { return Source->IsMarkedFor(2); }
};

}  // namespace kestrel::settings
