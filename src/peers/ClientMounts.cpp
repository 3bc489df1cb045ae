/*
 * Keeps the ids of installed devices in one list, which the completing requests change and the
 * beginning requests are only checked against. A completing request does not depend on its
 * beginning having been seen.
 */
#include "peers/ClientMounts.h"

#include <algorithm>
#include <string>

#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_requests.gen.h"

namespace kestrel::peers {

bool ClientMounts::Holds(uint64_t id) const { return std::find(held_.begin(), held_.end(), id) != held_.end(); }

void ClientMounts::Refuse(const char* what, uint64_t id) {
  ++counts_.refused;
  Log::Warning(std::string("battle peer: the client's ") + what + " names device " + std::to_string(id) +
               ", which it cannot have; refused");
}

void ClientMounts::InstallBegun(const net::BattleMessage160& request) {
  const uint64_t id = request.Data.ObjectId.value;
  if (PackedIdUtil::GetKind(id) != kDeviceKind || Holds(id)) return Refuse("install", id);
  ++counts_.installsBegun;
}

void ClientMounts::Installed(const net::BattleMessage162& request) {
  const uint64_t id = request.Data.ObjectId.value;
  // With eight devices held a ninth is refused here, though its beginning was counted, since
  // InstallBegun does not look at the list's size.
  if (PackedIdUtil::GetKind(id) != kDeviceKind || Holds(id) || held_.size() >= kMaxHeld)
    return Refuse("installed device", id);
  held_.push_back(id);
  ++counts_.installed;
}

void ClientMounts::RetrieveBegun(const net::BattleMessage164& request) {
  const uint64_t id = request.Data.ObjectId.value;
  if (!Holds(id)) return Refuse("retrieve", id);
  ++counts_.retrievesBegun;
}

void ClientMounts::Retrieved(const net::BattleMessage166& request) {
  const uint64_t id = request.Data.ObjectId.value;
  if (!Holds(id)) return Refuse("retrieved device", id);
  // The Holds check above ensures that find meets an element, as erasing at end() is undefined.
  // Installed admits no duplicates, so one erase forgets the id.
  held_.erase(std::find(held_.begin(), held_.end(), id));
  ++counts_.retrieved;
}

}  // namespace kestrel::peers
