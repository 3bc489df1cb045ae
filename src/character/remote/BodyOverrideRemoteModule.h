#pragma once
// The module of the character's third fixed item, the item its body override
// shows: it adds nothing to the plain module; its class lets the agent's
// callers tell it apart.

#include "character/core/RemoteModules.h"

namespace kestrel::character {

class BodyOverrideRemoteModule final : public RemoteEquipmentModule {
 public:
  using RemoteEquipmentModule::RemoteEquipmentModule;
};

}  // namespace kestrel::character
