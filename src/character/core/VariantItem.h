#pragma once
// Items that exist in several variants (forms of one item that look and
// sound different): the item holds which one is current, the presentation
// shows the matching one. Main thread only.

#include <map>

#include "character/core/Equipment.h"
#include "character/items/DeviceItems.h"

namespace kestrel::character {

/// One variant current at a time, and whether its sounds play: the variant tool kind.
using VariantItem = VariantToolItem;

/// A selected variant key, each key with the animator controller of its model.
class SelectableVariantItem : public Equipment {
 public:
  using Equipment::Equipment;
  int GetSelectedKey() const { return selected_; }
  void SetSelectedKey(int key) { selected_ = key; }
  /// None for a key without a controller.
  virtual engine::Ref<engine::RuntimeAnimatorController> GetControllerForKey(int key) const {
    auto it = controllers_.find(key);
    return it == controllers_.end() ? nullptr : it->second;
  }
  void SetControllerForKey(int key, engine::Ref<engine::RuntimeAnimatorController> controller) {
    controllers_[key] = std::move(controller);
  }

 private:
  int selected_ = 0;
  std::map<int, engine::Ref<engine::RuntimeAnimatorController>> controllers_;
};

}  // namespace kestrel::character
