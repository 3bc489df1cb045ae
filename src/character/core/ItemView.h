#pragma once
// What an item's presentation object does for the item: its two scene
// objects, its two sound ids and view factor, and the item's notices
// (attached, detached, owner changed, visibility, refresh, range, model
// released). Every answer is neutral until a presentation overrides it. The
// view is the item's linked view object implementing this interface.

#include <cstdint>

#include "engine/Object.h"

namespace kestrel::character {

class Character;
class Equipment;

class IItemView {
 public:
  virtual ~IItemView() = default;
  virtual engine::Ref<engine::Object> GetPrimaryObject() const { return {}; }
  virtual engine::Ref<engine::Object> GetSecondaryObject() const { return {}; }
  /// 0 for none.
  virtual uint32_t GetSoundIdA() const { return 0; }
  virtual uint32_t GetSoundIdB() const { return 0; }
  virtual float GetViewFactor() const { return 1.0f; }
  virtual void OnAttached(Equipment& item) { (void)item; }
  virtual void OnDetached() {}
  virtual void RefreshVisibility() {}
  virtual void OnRefresh() {}
  virtual void ApplyRange() {}
  virtual void OnOwnerChanged(Character* previousOwner) { (void)previousOwner; }
  virtual void ReleaseModel() {}
};

/// The second view interface some item views add: two queries of their own.
class ISecondaryItemView {
 public:
  virtual ~ISecondaryItemView() = default;
  virtual engine::Ref<engine::Object> QueryA() const { return {}; }
  virtual engine::Ref<engine::Object> QueryB() const { return {}; }
};

}  // namespace kestrel::character
