#include "peers/PeerPlacedTool.h"

#include <cmath>
#include <memory>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "peers/MatchKinds.h"
#include "peers/PeerMessageParts.h"

namespace kestrel::peers {

namespace {
// The gun comes back a moment after the action's end, when the tool has gone from the hands.
constexpr double kGunBackLag = 0.2;
constexpr float kPlaceAhead = 1.0f;
/// The state event kind of a placer's deploy pose flag, which its client raises as a place starts and ends.
constexpr uint32_t kDeployPoseEvent = 2;

std::shared_ptr<net::IBattleMessage> DeployPoseFlag(uint8_t seat, uint64_t flag) {
  net::BattleMessage463 event;
  event.Data.Field1 = kDeployPoseEvent;
  event.Data.Field2.IntArgs.emplace().Add(net::NetU64(flag));
  return MatchKinds::RelayStateEvent(seat, event);
}

/// The object kind a deployable tool's client names in its deploy request.
constexpr uint16_t kAnchoredKind = 8;
}  // namespace

PeerPlacedTool::Tool PeerPlacedTool::Interceptor() { return {5210, 38, 1.2f, 1.2f, 0.8f, 6.0, 2.5}; }

PeerPlacedTool::Tool PeerPlacedTool::Wire() { return {16, 28, 1.2f, 1.2f, 0.8f, 2.0, 3.0}; }

uint8_t PeerPlacedTool::WireLayer(const PeerPlayers& players) {
  const int side = players.ClientSide();
  if (side == 0) return 0;
  int seen = 0;
  uint8_t second = 0;
  for (const PeerPlayers::Player& p : players.All()) {
    if (!p.simulated || p.side == side) continue;
    if (++seen == 2) second = p.seat;
  }
  return seen >= 3 ? second : 0;
}

uint64_t PeerPlacedTool::ObjectId(uint8_t seat) const {
  return PackedIdUtil::Compose(tool_.objectKind, seat, 0, tool_.slot);
}

uint64_t PeerPlacedTool::AnchoredId(uint8_t seat) const {
  return PackedIdUtil::Compose(kAnchoredKind, seat, 0, tool_.slot);
}

void PeerPlacedTool::Plan(double now, uint8_t seat) {
  if (phase_ != Phase::Idle) return;
  seat_ = seat;
  phase_ = Phase::Planned;
  dueAt_ = now + tool_.placeAfter;
}

bool PeerPlacedTool::Begin(PeerPlayers::Player& p, uint32_t action, float seconds, Messages& out) {
  // Not with the grenade or the second slot in hand, nor in another act: the tool waits for the hands.
  if (p.held || p.throwPhase != 0 || p.switchBackAt >= 0) return false;
  PeerPlayers::HoldAt(p, p.position, p.yaw);
  holding_ = true;
  out.push_back(ItemInUse(seat_, tool_.slot));
  auto m = std::make_shared<net::BattleMessage194>();
  m->Data.Field1 = seat_;
  m->Data.Field2 = action;
  m->Data.Field3.value = seconds;
  m->Data.Field4.value = 1.0f;
  out.push_back(m);
  return true;
}

ObjectPlacements::Answer PeerPlacedTool::Step(double now, PeerPlayers& players, ObjectPlacements& placements) {
  ObjectPlacements::Answer answer;
  if (phase_ == Phase::Idle || phase_ == Phase::Done || now < dueAt_) return answer;
  PeerPlayers::Player* p = players.Find(seat_);
  if (!p || !p->alive) {
    answer.messages = Finish(players, true);
    return answer;
  }
  switch (phase_) {
    case Phase::Planned: {
      yaw_ = p->yaw;
      constexpr float kRadians = 3.14159265f / 180.0f;
      at_ = {p->position.x + std::sin(yaw_ * kRadians) * kPlaceAhead, p->position.y,
             p->position.z + std::cos(yaw_ * kRadians) * kPlaceAhead};
      if (!Begin(*p, kPlaceAction, tool_.placeSeconds, answer.messages)) return answer;
      // The placer stands until its tool is back: the other players' shots leave it wounded, so the
      // place and the recall are played out whatever the round's shooting does.
      p->spared = true;
      answer.messages.push_back(DeployPoseFlag(seat_, 1));
      ++counts_.poseFlags;
      {
        // The placer's client reports operating its anchored object (364); the server relays it to the
        // others, whose clients take no action on an anchored object's operate.
        auto operate = std::make_shared<net::BattleMessage365>();
        operate->Data.Field1 = seat_;
        operate->Data.Field2 = AnchoredId(seat_);
        operate->Data.Field3 = 1;
        answer.messages.push_back(operate);
        ++counts_.anchorOperates;
      }
      poseFlagOn_ = true;
      ++counts_.begun;
      begunAt_ = now;
      dueAt_ = now + tool_.placeSeconds * tool_.objectShare;
      phase_ = Phase::Placing;
      return answer;
    }
    case Phase::Placing:
      answer = placements.Place(ObjectPlacements::PlacementReport(ObjectId(seat_), {at_.x, at_.y, at_.z}, yaw_), seat_);
      if (answer.error.empty()) {
        ++counts_.placed;
        // The placer's client sent its deploy request (360) with the anchored object's id; the server
        // relays it to the others ahead of the placed object.
        auto relay = std::make_shared<net::BattleMessage361>();
        relay->Data.Field1 = seat_;
        relay->Data.Field2 = tool_.slot;
        relay->Data.Field4 = net::NetU64(AnchoredId(seat_));
        answer.messages.insert(answer.messages.begin(), relay);
        ++counts_.deployRelays;
      }
      dueAt_ = begunAt_ + tool_.placeSeconds + kGunBackLag;
      phase_ = Phase::Placed;
      return answer;
    case Phase::Placed:
      answer.messages = GunBack(players);
      dueAt_ = now + tool_.recallAfter;
      phase_ = Phase::Standing;
      return answer;
    case Phase::Standing:
      if (!placements.Has(ObjectId(seat_))) {
        answer.messages = Finish(players, true);
        return answer;
      }
      if (!Begin(*p, kRecallAction, tool_.recallSeconds, answer.messages)) return answer;
      ++counts_.recalls;
      begunAt_ = now;
      dueAt_ = now + tool_.recallSeconds * tool_.objectShare;
      phase_ = Phase::Recalling;
      return answer;
    case Phase::Recalling: {
      net::BattleMessage366 recall;
      recall.Data.Field1 = ObjectId(seat_);
      answer = placements.Recall(recall, seat_);
      if (answer.error.empty()) ++counts_.taken;
      dueAt_ = begunAt_ + tool_.recallSeconds + kGunBackLag;
      phase_ = Phase::Recalled;
      return answer;
    }
    case Phase::Recalled:
      answer.messages = Finish(players, false);
      return answer;
    case Phase::Idle:
    case Phase::Done:
      break;
  }
  return answer;
}

PeerPlacedTool::Messages PeerPlacedTool::GunBack(PeerPlayers& players) {
  Messages out;
  // The place has ended (or was let go): the placer's client lowers its deploy pose flag again.
  if (poseFlagOn_) {
    out.push_back(DeployPoseFlag(seat_, 0));
    ++counts_.poseFlags;
    poseFlagOn_ = false;
  }
  PeerPlayers::Player* p = players.Find(seat_);
  if (p && holding_) {
    p->held = false;
    if (p->alive) out.push_back(ItemInUse(seat_, kGunSlot));
  }
  holding_ = false;
  return out;
}

PeerPlacedTool::Messages PeerPlacedTool::Finish(PeerPlayers& players, bool cutShort) {
  Messages out = GunBack(players);
  if (PeerPlayers::Player* p = players.Find(seat_)) p->spared = false;
  if (cutShort) ++counts_.skipped;
  phase_ = Phase::Done;
  return out;
}

PeerPlacedTool::Messages PeerPlacedTool::EndNow(PeerPlayers& players) {
  if (phase_ == Phase::Idle || phase_ == Phase::Done) return {};
  return Finish(players, true);
}

}  // namespace kestrel::peers
