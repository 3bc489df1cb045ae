/*
 * Checks each gun action against a map from slot to the kind running there: an accepted start
 * writes the entry, an end removes it, and a refusal leaves the map alone. The counters grow only
 * as requests are judged, and Tally derives the summary from them. Aim reports bypass the map and
 * are simply counted.
 */
#include "peers/ClientGunActions.h"

#include <string>

#include "core/Log.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "net/battle/messages/messages_requests.gen.h"

namespace kestrel::peers {

bool ClientGunActions::Refuse(uint32_t slot, int32_t kind, int32_t phase, const char* why) {
  Log::Warning("battle peer: the client's gun action " + std::to_string(kind) + " (phase " + std::to_string(phase) +
               ") on slot " + std::to_string(slot) + " is refused: " + why);
  ++refused_;
  return false;
}

bool ClientGunActions::Take(const net::BattleMessage411& request) {
  const uint32_t slot = request.Data.SlotId.value;
  const auto kind = static_cast<int32_t>(request.Data.Field1.value);
  const auto phase = static_cast<int32_t>(request.Data.Field3.value);
  // Also guards the index into done_ further down, which has room for kinds 0 to 13.
  if (kind < 0 || kind >= kKinds) return Refuse(slot, kind, phase, "no gun action has this kind");
  const auto running = running_.find(slot);
  switch (phase) {
    case kStart:
      // The round-by-round loading begins each round's cycle anew while it runs.
      if (running != running_.end() && !(kind == kRoundByRound && running->second == kind))
        return Refuse(slot, kind, phase, "another action runs on the slot");
      // A repeated start of the loading loop is not a new action. The phases 1, 4, 1, 4, 2 of that
      // kind on one slot count one begun, two loop rounds and one cut short.
      if (running == running_.end()) ++begun_;
      running_[slot] = kind;
      return true;
    case kCutShort:
    case kDone:
      if (running == running_.end() || running->second != kind)
        return Refuse(slot, kind, phase, "no action of this kind runs on the slot");
      if (phase == kDone && kind == kRoundByRound) {
        // One more round in; the loading goes on until its end.
        ++loopRounds_;
        return true;
      }
      // A finished loop round has returned above with its entry kept, so the loading loop is
      // erased only by phase 2 and its element of done_ stays zero; RoundsLoaded reads loopRounds_
      // instead.
      running_.erase(running);
      if (phase == kDone)
        ++done_[static_cast<std::size_t>(kind)];
      else
        ++cutShort_;
      return true;
    default:
      return Refuse(slot, kind, phase, "the phase is not one of a gun action");
  }
}

void ClientGunActions::TakeAim(const net::BattleMessage63& report) { ++(report.Data.Field1 ? aimed_ : lowered_); }

ClientGunActions::Counts ClientGunActions::Tally() const {
  // The values are matched to the fields of Counts by position. All are ints, so a changed order
  // would still compile and mix up the figures.
  return {begun_,    MagazinesFilled(), RoundsLoaded(), ChamberedFromMagazine(), ChamberedFromSpare(),
          cutShort_, refused_,          aimed_,         lowered_};
}

}  // namespace kestrel::peers
