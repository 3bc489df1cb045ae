/*
 * Sorts battle requests into kinds by message id and keeps counts of them for a one-line summary.
 * RequestKindOf takes the kind from the id and, for one message, from two of its fields as well;
 * the tally adds one to that kind's slot, and Format prints the slots that are not zero.
 * RequestKind::Count is both the size of the slot array and the mark for a message that is not
 * counted, so it must stay the last enumerator.
 */
#include "net/battle/runtime/RequestKinds.h"

#include "net/battle/messages/messages_requests.gen.h"
#include "net/battle/runtime/IBattleMessage.h"

namespace kestrel::net {

namespace {

constexpr uint32_t kHeartbeatId = 2000;
// A weapon state's start (phase 1) of one of the states that fill the
// magazine: the refill of the two reload states and the first round loaded.
constexpr int kStartPhase = 1;
constexpr int kReloadStates[] = {0, 1, 2};

// Goes by the id alone and never gives Reloads. 411 is listed under WeaponActions, which is what
// remains for it once RequestKindOf has picked out the reload starts.
RequestKind KindOfId(uint32_t id) {
  switch (id) {
    case 1: case 3: case 5: case 7: case 9: case 11: case 13: case 15: case 17: case 25: case 29: case 33:
    case 35: case 65: case 115: case 117:
      return RequestKind::Movement;
    case 27: case 460: case 531:
      return RequestKind::Stance;
    case 19:
      return RequestKind::Shots;
    case 37: case 155:
      return RequestKind::Melee;
    case 23: case 63: case 128: case 352: case 354: case 400: case 402: case 404: case 411:
      return RequestKind::WeaponActions;
    case 193:
      return RequestKind::ActionStates;
    case 31: case 139: case 191: case 226: case 228: case 374: case 380: case 520:
      return RequestKind::ItemStates;
    // 200 is the spawn report of a thrown object (the thrown charge's and the thrown devices' throw).
    case 179: case 200: case 431:
      return RequestKind::Throws;
    case 90: case 94: case 160: case 162: case 164: case 166: case 360: case 362: case 364:
      return RequestKind::Devices;
    case 86: case 108: case 131: case 175: case 183: case 185: case 202: case 211: case 215: case 342: case 344:
    case 366: case 433: case 438: case 465: case 657:
      return RequestKind::Objects;
    case 600: case 640: case 653: case 665: case 1003: case 1004: case 1005: case 1007: case 1014: case 1197:
    case 2030: case 2032: case 2045:
      return RequestKind::Link;
    default:
      return RequestKind::Other;
  }
}

}  // namespace

const char* RequestKindName(RequestKind kind) {
  switch (kind) {
    case RequestKind::Movement: return "movement";
    case RequestKind::Stance: return "stance";
    case RequestKind::Shots: return "shots";
    case RequestKind::Melee: return "melee";
    case RequestKind::Reloads: return "reloads";
    case RequestKind::WeaponActions: return "weapon actions";
    case RequestKind::ActionStates: return "action states";
    case RequestKind::ItemStates: return "item states";
    case RequestKind::Throws: return "throws";
    case RequestKind::Devices: return "devices";
    case RequestKind::Objects: return "objects";
    case RequestKind::Link: return "link";
    case RequestKind::Other: return "other";
    case RequestKind::Count: break;
  }
  return "?";
}

RequestKind RequestKindOf(const IBattleMessage& message) {
  const uint32_t id = message.Id();
  // The heartbeat's id has no case in KindOfId, so without this test it would be counted under
  // Other.
  if (id == kHeartbeatId) return RequestKind::Count;
  if (id == BattleMessage411::MessageId) {
    // Both fields must match: phase 1 with state 2 is Reloads, while phase 2 with state 2, or
    // phase 1 with state 3, falls through to WeaponActions.
    if (const auto* m = dynamic_cast<const BattleMessage411*>(&message); m && m->Data.Field3 == kStartPhase) {
      for (int state : kReloadStates) {
        if (m->Data.Field1 == state) return RequestKind::Reloads;
      }
    }
  }
  return KindOfId(id);
}

void RequestTally::Count(const IBattleMessage& message) {
  const RequestKind kind = RequestKindOf(message);
  // The mark is one past the last slot of counts_, so it must not reach the index below.
  if (kind == RequestKind::Count) return;
  ++counts_[static_cast<size_t>(kind)];
  ++total_;
  if (kind == RequestKind::Other) ++others_[message.Id()];
}

std::string RequestTally::Format() const {
  std::string out;
  for (size_t i = 0; i < counts_.size(); ++i) {
    if (counts_[i] == 0) continue;
    if (!out.empty()) out += ", ";
    out += std::string(RequestKindName(static_cast<RequestKind>(i))) + " " + std::to_string(counts_[i]);
  }
  if (!others_.empty()) {
    out += " (ids";
    for (const auto& [id, count] : others_) out += " " + std::to_string(id) + " x" + std::to_string(count) + ",";
    // Each id ends in a comma, and the last comma becomes the bracket: id 50 counted twice gives "
    // (ids 50 x2," and then " (ids 50 x2)".
    out.back() = ')';
  }
  return out;
}

}  // namespace kestrel::net
