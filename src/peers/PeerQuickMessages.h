#pragma once
// The server's side of the quick message: a player's request (670, one byte:
// the message id above 104) goes to the sender's teammates as their team line
// (671: the sender's seat and the message id), never back to the sender. The
// loopback match has one real client, so a line for the client's own request
// reaches only the peer's simulated mates; the first of those answers once,
// and its line is the one that reaches the client. The match thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestrel::net {
class IBattleMessage;
}  // namespace kestrel::net

namespace kestrel::peers {

class PeerQuickMessages {
 public:
  using Messages = std::vector<std::shared_ptr<net::IBattleMessage>>;
  /// The offset the request's byte carries the message id above.
  static constexpr int kByteOffset = 104;

  struct Mate {
    uint8_t seat = 0;
    int side = 0;
    bool simulated = true;
  };
  struct Counts {
    int taken = 0;    ///< the client's quick messages
    int refused = 0;  ///< requests whose byte names no message
    int relayed = 0;  ///< team lines given to the sender's mates (the peer's simulated ones)
    int answered = 0; ///< a mate's own line sent to the client
  };

  /// The client's request: its team lines for the mates of `senderSide` other
  /// than the sender, and the first mate's answer to the client, once a match.
  /// A byte below the offset is refused (nothing relayed).
  Messages Take(uint8_t byte, uint8_t senderSeat, int senderSide, const std::vector<Mate>& players);

  const Counts& GetCounts() const { return counts_; }
  /// The id of the last message taken, none before one.
  std::optional<int> LastId() const { return lastId_; }

 private:
  Counts counts_;
  std::optional<int> lastId_;
};

}  // namespace kestrel::peers
