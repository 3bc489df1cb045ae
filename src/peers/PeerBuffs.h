#pragma once
// The server gives the client's player a timed effect a few seconds into the
// first round's play, the way a mode's pickup would (470: the effect's kind,
// its config row, a start value and its length), and takes it off when it has
// run out (471). A round that ends first takes it off then. Once a match; the
// match thread only.

#include <cstdint>
#include <memory>
#include <vector>

namespace kestrel::net {
class IBattleMessage;
}  // namespace kestrel::net

namespace kestrel::peers {

class PeerBuffs {
 public:
  using Messages = std::vector<std::shared_ptr<net::IBattleMessage>>;
  /// The effect's kind on its owner and its config row (the sample's "haste").
  static constexpr uint32_t kKind = 1;
  static constexpr uint32_t kConfigRow = 2;
  /// Seconds from the first round's play to the effect, and how long it lasts.
  static constexpr double kGiveAfter = 2.0;
  static constexpr double kLasts = 3.0;

  /// The round's play began at `now`: the effect is due a little later, once a match.
  void Plan(double now, uint8_t clientSeat);
  /// What is due at `now`: the effect given, or taken off once its time is up.
  Messages Step(double now);
  /// Takes an effect still on off at once (the round ends before its time).
  Messages TakeOffNow();

  int Given() const { return given_; }
  int TakenOff() const { return takenOff_; }

 private:
  Messages TakeOff();

  bool planned_ = false;
  bool on_ = false;
  double giveAt_ = -1;
  double takeOffAt_ = -1;
  uint64_t owner_ = 0;
  int given_ = 0;
  int takenOff_ = 0;
};

}  // namespace kestrel::peers
