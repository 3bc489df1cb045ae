/*
 * Remembers a mode for each slot in a map, and takes a switch only if it changes that mode.
 */
#include "peers/ClientSightModes.h"

#include <string>

#include "core/Log.h"
#include "net/battle/messages/messages_reports.gen.h"

namespace kestrel::peers {

bool ClientSightModes::Take(const net::BattleMessage191& request) {
  const auto code = static_cast<int32_t>(request.Data.Field2.value);
  // Other codes return false as well, but without a warning or a refusal counted.
  if (code != kSightOnCode && code != kSightOffCode) return false;
  const uint16_t slot = request.Data.Field1.value;
  const int32_t mode = code == kSightOnCode ? 1 : 0;
  const auto known = modes_.find(slot);
  const char* why = nullptr;
  // A slot not yet in the map counts as mode 0, so a first switch to off is refused. Slots already
  // known can still switch when the map is full.
  if (known == modes_.end() && modes_.size() >= kMaxSlots) why = "the client names more slots than a loadout has";
  else if ((known == modes_.end() ? 0 : known->second) == mode) why = "its slot already has that sight";
  if (why) {
    Log::Warning("battle peer: the client's sight switch on slot " + std::to_string(slot) + " is refused: " + why);
    ++counts_.refused;
    return false;
  }
  modes_[slot] = mode;
  ++(mode == 1 ? counts_.on : counts_.off);
  counts_.lastMode = mode;
  return true;
}

int32_t ClientSightModes::ModeOf(uint16_t slot) const {
  const auto known = modes_.find(slot);
  return known == modes_.end() ? 0 : known->second;
}

}  // namespace kestrel::peers
