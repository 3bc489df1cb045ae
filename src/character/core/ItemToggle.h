#pragma once
// Items with an on/off state (a lamp, a laser) and the linked objects that
// hear each new state. Main thread only.

#include "character/core/Equipment.h"

namespace kestrel::character {

/// A linked object told every new toggle state of its item.
class ItemToggleListener {
 public:
  virtual ~ItemToggleListener() = default;
  virtual void SetToggle(bool on) = 0;
};

class ItemToggle {
 public:
  virtual ~ItemToggle() = default;
  virtual void SetToggleState(bool on) = 0;
  virtual bool GetToggleState() const = 0;
};

/// An item with a toggle state: setting it tells the linked object when that listens.
class ToggleItem : public Equipment, public ItemToggle {
 public:
  using Equipment::Equipment;
  void SetToggleState(bool on) override {
    on_ = on;
    if (auto* listener = GetLinkedAs<ItemToggleListener>()) listener->SetToggle(on);
  }
  bool GetToggleState() const override { return on_; }

 private:
  bool on_ = false;
};

}  // namespace kestrel::character
