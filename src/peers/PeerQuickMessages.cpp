/*
 * Turns one request byte into at most one outgoing line. A byte below the offset is logged and
 * refused; any other yields an id that is remembered, counted once per teammate and echoed by the
 * first simulated one.
 */
#include "peers/PeerQuickMessages.h"

#include <string>

#include "core/Log.h"
#include "net/battle/messages/messages_world.gen.h"

namespace kestrel::peers {

PeerQuickMessages::Messages PeerQuickMessages::Take(uint8_t byte, uint8_t senderSeat, int senderSide,
                                                     const std::vector<Mate>& players) {
  Messages out;
  if (byte < kByteOffset) {
    Log::Error("battle peer: a quick message request of byte " + std::to_string(byte) + " names no message");
    ++counts_.refused;
    return out;
  }
  // Byte 104 gives id 0 and 107 gives id 3; the check above keeps the subtraction from wrapping.
  const uint8_t id = static_cast<uint8_t>(byte - kByteOffset);
  ++counts_.taken;
  lastId_ = id;
  const Mate* answering = nullptr;
  for (const Mate& p : players) {
    if (p.seat == senderSeat || p.side != senderSide) continue;
    // Each mate's client would get the sender's line; here they are the server's own players.
    ++counts_.relayed;
    if (!answering && p.simulated) answering = &p;
  }
  // The answered count is never reset here, so later requests are still counted but return an
  // empty list.
  if (answering && counts_.answered == 0) {
    auto line = std::make_shared<net::BattleMessage671>();
    line->Data.Field1.value = answering->seat;
    line->Data.Field2.value = id;
    out.push_back(line);
    ++counts_.answered;
  }
  return out;
}

}  // namespace kestrel::peers
