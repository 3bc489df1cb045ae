/*
 * Keeps the set of wall points under work: a start inserts its point, a cancel or finish erases
 * it, and the result of that one set operation also decides whether the request is refused.
 */
#include "peers/ClientBraces.h"

#include <string>

#include "core/Log.h"
#include "net/battle/messages/messages_requests.gen.h"

namespace kestrel::peers {

bool ClientBraces::Refuse(uint32_t target, const char* why) {
  Log::Warning("battle peer: the client's wall brace on point " + std::to_string(target) + " is refused: " + why);
  ++refused_;
  return false;
}

bool ClientBraces::Take(const net::BattleMessage380& request) {
  const uint32_t target = request.Data.Field3.value;
  switch (request.Data.Field4.value) {
    case kStart:
      // Tested before the insert, so a start refused for its missing pose does not leave the point
      // marked as under work.
      if (!request.Data.Field5) return Refuse(target, "its start has no operate pose");
      // For a point already in the set, insert changes nothing and yields false, so the earlier
      // work goes on.
      if (!working_.insert(target).second) return Refuse(target, "its work was already started");
      ++begun_;
      return true;
    case kCancel:
    case kFinish:
      if (working_.erase(target) == 0) return Refuse(target, "its work was not started");
      ++(request.Data.Field4.value == kCancel ? cancelled_ : finished_);
      return true;
    default:
      return Refuse(target, "the phase is not one of a wall brace");
  }
}

}  // namespace kestrel::peers
