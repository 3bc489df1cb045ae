#include "peers/PeerPlateStages.h"

#include <array>
#include <memory>

#include "net/battle/messages/messages_notices.gen.h"
#include "peers/WorldScript.h"

namespace kestrel::peers {

namespace {
constexpr std::array<int32_t, 5> kCourse{PeerPlateStages::kPlacing, PeerPlateStages::kPlaced, PeerPlateStages::kOpen,
                                         PeerPlateStages::kPlacing, PeerPlateStages::kOpenAtStart};
}  // namespace

void PeerPlateStages::Plan(double now) {
  if (next_ >= 0) return;
  next_ = 0;
  dueAt_ = now + kFirstAfter;
}

// The players are the match's acts' common argument; the slot's stages need none of them.
PeerPlayers::Messages PeerPlateStages::Step(double now, const PeerPlayers&) {
  if (next_ < 0 || next_ > static_cast<int>(kCourse.size()) || now < dueAt_) return {};
  if (next_ == static_cast<int>(kCourse.size())) {
    // Last, the slot's view (made when the plate stood) gets the volume messages too.
    ++next_;
    PeerPlayers::Messages out;
    WorldScript::VolumeMessages(kSlot, kVolumeValue, out);
    counts_.volumeMessages += static_cast<int>(out.size());
    return out;
  }
  const int32_t stage = kCourse[static_cast<size_t>(next_++)];
  dueAt_ = now + kStepSeconds;
  auto message = std::make_shared<net::BattleMessage48>();
  message->Data.Field1 = kSlot;
  message->Data.Field3 = stage;
  ++counts_.stages;
  if (stage == kPlaced) ++counts_.placed;
  return {message};
}

}  // namespace kestrel::peers
