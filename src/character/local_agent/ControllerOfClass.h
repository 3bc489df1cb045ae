#pragma once
// The agent's one controller of an item: the one it keeps for the item when
// that is of the class asked for, else a new one of that class, set up (both
// passes) and kept. An item filed under another class's controller gets none.

#include <memory>

#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/Log.h"

namespace kestrel::character {

template <class T>
T* ControllerOfClass(LocalCharacterAgent& agent, Equipment& item) {
  if (EquipmentController* filed = agent.FindController(item.GetSlotId()); filed && &filed->GetItem() == &item) {
    if (auto* typed = dynamic_cast<T*>(filed)) return typed;
    Log::ErrorFormat("LocalCharacterAgent: item {0} has a controller of another class", item.GetSlotId());
    return nullptr;
  }
  auto* raw = static_cast<T*>(agent.AdoptController(std::make_unique<T>(agent, item)));
  raw->Setup();
  raw->PrepareStates();
  return raw;
}

}  // namespace kestrel::character
