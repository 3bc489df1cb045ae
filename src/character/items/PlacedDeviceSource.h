#pragma once
// The objects a placeable device puts into the world, and the pool they come
// from. Each object is a scene object of its own (made from the device's
// prefab when it has one) that is the item's ghost while aimed, then a
// placed device its owner may operate again (the target search's candidate),
// known by the id the server placed it under. Objects go back to the pool
// when they are taken back; a pool never holds more than its capacity.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/commands/TargetInterfaces.h"
#include "character/core/PlaceableItem.h"
#include "character/items/PlaceableDeviceController.h"

namespace kestrel::character {

/// A placed device answers for its object's colliders (charges and box queries find it).
class PlacedDeviceObject final : public IPlaceableObject, public IPlacedObject, public battle::IBattleObject {
 public:
  /// The height of the point the owner aims at above the object's position.
  static constexpr float kAimHeight = 0.25f;

  PlacedDeviceObject(int32_t kind, engine::Ref<engine::GameObject> object);
  ~PlacedDeviceObject() override;

  void Attach(PlaceableItemBase* item) override { item_ = item; }
  PlaceableItemBase* GetItem() const { return item_; }
  int32_t GetState() const override { return state_; }
  void SetState(int32_t state) override { state_ = state; }
  int32_t GetObjectKind() const override { return kind_; }
  void OnCreated() override {}
  void OnPlaced() override {}
  void OnApplied() override {}
  void OnRemoved() override {}
  ecs::PackedId GetId() const override { return id_; }
  void SetId(ecs::PackedId id) override { id_ = id; }
  engine::Vector3 GetPosition() const override;
  engine::Quaternion GetRotation() const override;
  engine::Ref<engine::Transform> GetTransform() const override;
  battle::BuffSet* GetBuffSet() override { return nullptr; }
  engine::Ref<engine::GameObject> GetGameObject() const override { return object_; }
  void SetVisible(bool visible) override;
  bool IsVisible() const;
  /// Puts the object where the server placed it.
  void SetPose(const engine::Vector3& position, const engine::Quaternion& rotation);
  engine::Vector3 GetAimPoint() const override;
  void ExcludeFromQueries() override { ++excluded_; }
  void RestoreQueries() override {
    if (excluded_ > 0) --excluded_;
  }
  bool IsExcluded() const { return excluded_ > 0; }

 private:
  int32_t kind_;
  engine::Ref<engine::GameObject> object_;
  PlaceableItemBase* item_ = nullptr;
  ecs::PackedId id_;
  int32_t state_ = 0;
  int excluded_ = 0;
};

class PlacedDeviceSource final : public IPlaceableSource {
 public:
  /// Objects of the kind; each made from the prefab (an empty object without one).
  explicit PlacedDeviceSource(int32_t kind) : kind_(kind) {}
  ~PlacedDeviceSource() override;

  void SetPrefab(engine::Ref<engine::GameObject> prefab) { prefab_ = prefab; }
  void Bind(PlaceableItemBase* item) override { item_ = item; }
  void SetCapacity(int32_t capacity) override { capacity_ = capacity < 1 ? 1 : capacity; }
  /// A free object, or a new one while fewer than the capacity exist; null (logged) past it.
  IPlaceableObject* Create() override;
  /// Back to the pool, hidden and without an id.
  void Return(IPlaceableObject* object) override;
  void Release(IPlaceableObject* object) override { Return(object); }
  /// The object that had the id before (a rewind brings it back), else as Take.
  IPlaceableObject* TakeRestored(ecs::PackedId id) override;
  /// The object under the id, else a free or new one.
  IPlaceableObject* Take(ecs::PackedId id) override;

  size_t Count() const { return objects_.size(); }
  size_t FreeCount() const { return free_.size(); }

 private:
  PlacedDeviceObject* Find(ecs::PackedId id) const;
  int32_t kind_;
  int32_t capacity_ = 10;
  engine::Ref<engine::GameObject> prefab_;
  PlaceableItemBase* item_ = nullptr;
  std::vector<std::unique_ptr<PlacedDeviceObject>> objects_;
  std::vector<PlacedDeviceObject*> free_;
  /// The ids the returned objects last had, for a restore.
  std::vector<std::pair<ecs::PackedId, PlacedDeviceObject*>> returned_;
  bool loggedFull_ = false;
};

}  // namespace kestrel::character
