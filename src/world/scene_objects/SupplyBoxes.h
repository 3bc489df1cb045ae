#pragma once
// Supply boxes (kind 14): a placed object holding pieces (5 at first) that
// any player takes one at a time with the supply item. The server says how
// many are left; the view shows one child model per remaining piece and the
// box offers itself to the retrieve check's take-from-supply mode. Main
// thread only.

#include <cstdint>
#include <vector>

#include "battle/context/ContextEvent.h"
#include "battle/context/SceneItemInterfaces.h"
#include "battle/context/ThrownObjectInterfaces.h"
#include "character/items/SupplyPackController.h"
#include "world/scene_objects/GetBackChecker.h"
#include "world/scene_objects/PhysicsObjectView.h"
#include "world/scene_objects/SceneObjectWrapper.h"

namespace kestrel::world {

/// A supply's view: its transform and its take action.
class ISupplyView {
 public:
  virtual ~ISupplyView() = default;
  virtual engine::Ref<engine::Transform> GetSupplyTransform() const = 0;
  virtual void PlayTake() = 0;
};

class SupplyBoxModel final : public ViewedSceneObject {
 public:
  static constexpr int32_t kInitialPieces = 5;
  SupplyBoxModel(ecs::PackedId id, const config::PhysicsObjectRow* data, int32_t teamId)
      : ViewedSceneObject(id, data, teamId, nullptr) {}
  int32_t GetPieces() const { return pieces_; }
  /// Never below 0.
  void SetPieces(int32_t pieces);
  /// The view as a supply's; null without one, std::bad_cast for another kind.
  ISupplyView* GetSupplyView() const;

 private:
  int32_t pieces_ = kInitialPieces;
};

/// Kind 14.
class SupplyBoxWrapper final : public SceneObjectWrapper,
                               public IGetBackTarget,
                               public IGetBackSupply,
                               public character::ISupplyPackObject,
                               public battle::IItemResultNotice,
                               public battle::IRemovableObject {
 public:
  /// The anchor set of supply boxes in the state registry.
  static constexpr int64_t kAnchorStateId = 14;
  SupplyBoxWrapper(ecs::PackedId id, int32_t configId, int32_t team);
  SupplyBoxModel* GetSupplyModel() const { return dynamic_cast<SupplyBoxModel*>(GetViewedModel()); }
  void OnRemoved() override;
  /// Taken back: the box leaves the scene through the timeline (the world's removal only unregisters it).
  void Remove() override { SubmitRemove(); }
  battle::ContextEvent<> Removed;

  static GetBackCheckData GetGetBackCheckData() { return GetBackCheckData::FromSettings(); }
  engine::Vector3 GetTargetPos() const;
  engine::Vector3 GetMarkerPointA() const;
  engine::Vector3 GetMarkerPointB() const;

  GetBackCheckInput GetGetBackCheckInput() const override;
  bool CanGetBack() const override { return true; }
  int GetGetBackCheckMode() const override { return kTakeFromSupply; }
  bool IsGetBackOwnerOnly() const override { return false; }
  int32_t GetPiecesLeft() const override;

  /// The box's view object, which the character who set the pack down keeps; null without a view.
  engine::Ref<engine::Object> GetLinkedViewObject() const override;

  /// The view's take action, then one piece fewer.
  void TakePiece();
  /// The server granted a use of the box: a piece is taken.
  void OnAccepted() override { TakePiece(); }
  /// Pieces taken from boxes since the process started, and the pieces the latest take left (for the
  /// host's summary).
  static int TakenCount();
  static int LastPiecesLeft();
  engine::Vector3 GetStandPos() const { return standPos_; }
  void SetStandPos(engine::Vector3 v) { standPos_ = v; }
  int32_t GetFlag() const { return flag_; }
  void SetFlag(int32_t v) { flag_ = v; }
  /// The supply view's parts and colliders (empty without a view).
  std::vector<engine::Ref<engine::GameObject>> GetViewParts() const;
  std::vector<engine::Ref<engine::Collider>> GetViewColliders() const;

 private:
  const PhysicsObjectView* BaseView() const;
  mutable engine::Vector3 standPos_;
  int32_t flag_ = 1;
};

class SupplyBoxView final : public PhysicsObjectView, public ISupplyView, public IColliderSwitch {
 public:
  static constexpr float kFirstRefresh = 1.5f;
  static constexpr const char* kTakeTrigger = "Take";
  std::vector<engine::Ref<engine::GameObject>> pieceObjects;
  engine::Vector3 settingA;
  engine::Vector3 settingB;

  SupplyBoxModel* GetSupplyModel() const { return dynamic_cast<SupplyBoxModel*>(GetModel()); }
  int32_t GetShownPieces() const { return shownPieces_; }
  /// Refreshes that showed pieces since the process started, and the pieces the latest showed (for the
  /// host's summary).
  static int RefreshedCount();
  static int LastShownPieces();
  void Start() override;
  /// One active piece object per remaining piece, the last ones.
  void Refresh();
  engine::Ref<engine::Transform> GetSupplyTransform() const override { return transform(); }
  void PlayTake() override;
  void EnableColliders() override { SwitchColliders(true); }
  void DisableColliders() override { SwitchColliders(false); }
  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

 private:
  int32_t shownPieces_ = SupplyBoxModel::kInitialPieces;
  bool refreshed_ = false;
};

/// What the interface reads of a supply box.
class SupplyBoxInfo {
 public:
  static SupplyBoxInfo Create(SupplyBoxModel* model) { return SupplyBoxInfo(model); }
  int32_t GetPieces() const { return model_ ? model_->GetPieces() : 0; }
  int GetOwnerCharacterId() const;
  void Clear() { model_ = nullptr; }

 private:
  explicit SupplyBoxInfo(SupplyBoxModel* model) : model_(model) {}
  SupplyBoxModel* model_ = nullptr;
};

}  // namespace kestrel::world
