/*
 * Looks up a room member by slot: slot 1 reads index 0, and slot 0 gives null.
 */
#include "app/boot/RoomData.h"

#include <string>

#include "core/Log.h"

namespace kestrel::app {

RoomData::Member RoomData::GetMember(int slot) const {
  if (slot < 1 || slot > GetMemberCount()) {
    Log::Error("RoomData.GetMember: no member in slot " + std::to_string(slot));
    return nullptr;
  }
  return members_[static_cast<size_t>(slot - 1)];
}

}  // namespace kestrel::app
