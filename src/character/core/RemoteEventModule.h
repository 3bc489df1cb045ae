#pragma once
// A remote item module that takes relayed item events (a player's state event
// of kind 10 names the item and its value). Modules of items with such events
// derive from it. Main thread only.

#include <cstdint>

#include "battle/context/ThrownObjectInterfaces.h"
#include "character/core/RemoteModules.h"

namespace kestrel::character {

class RemoteEventModule : public RemoteEquipmentModule, public battle::IItemController {
 public:
  using RemoteEquipmentModule::RemoteEquipmentModule;
  /// The event's code and value; nothing by default.
  virtual void HandleEvent(int32_t code, uint64_t value) {
    (void)code;
    (void)value;
  }
};

}  // namespace kestrel::character
