#pragma once
// The server's answers about thrown objects that several parts of the match give alike: the throw taken,
// and an object taken out of the battle when its time is up.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "net/battle/runtime/IBattleMessage.h"
#include "peers/PeerPlayers.h"

namespace kestrel::net {
class BattleMessage200;
class BattleMessage363;
}

namespace kestrel::peers {

/// The throw taken (201) for the launch report: its object, the launch pose echoed and `usesLeft` of the
/// item left.
std::shared_ptr<net::IBattleMessage> ThrowTaken(const net::BattleMessage200& report, uint32_t usesLeft = 0);

/// The object taken out of the battle (186).
std::shared_ptr<net::IBattleMessage> ObjectRemoval(uint64_t id);

/// A device of the player in `seat` already out (363): placed, unturned, standing `at`.
std::shared_ptr<net::BattleMessage363> DeviceOut(uint8_t seat, uint64_t id, const Point3& at);

/// Takes out of `out` every entry (with `id` and `removeAt`, negative for not yet) whose removal time has
/// come, adding its removal to `messages`; returns how many went.
template <class Out, class Messages>
int TakeOutDue(std::vector<Out>& out, double now, Messages& messages) {
  const auto due = [now](const Out& o) { return o.removeAt >= 0 && now >= o.removeAt; };
  for (const Out& o : out) {
    if (due(o)) messages.push_back(ObjectRemoval(o.id));
  }
  const auto end = std::remove_if(out.begin(), out.end(), due);
  const int gone = static_cast<int>(out.end() - end);
  out.erase(end, out.end());
  return gone;
}

/// Takes every entry out of `out` with its removal; returns how many went.
template <class Out, class Messages>
int TakeOutAll(std::vector<Out>& out, Messages& messages) {
  for (const Out& o : out) messages.push_back(ObjectRemoval(o.id));
  const int gone = static_cast<int>(out.size());
  out.clear();
  return gone;
}

}  // namespace kestrel::peers
