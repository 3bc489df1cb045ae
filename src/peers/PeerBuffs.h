#pragma once
// The server gives the client's player a timed effect a few seconds into the
// first round's play, the way a mode's pickup would (470: the effect's kind,
// its config row, a start value and its length). A second pickup of the same
// kind renews it in place with a fresh length (472); a pickup of another kind
// then swaps it for that one (473: the old kind's stop and the new one's
// start in one message), and the server takes the new one off when its time
// is up (471). A round that ends first takes off whichever is on. Once a
// match; the match thread only.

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
  /// The first effect's kind on its owner and its config row (the sample's "haste").
  static constexpr uint32_t kKind = 1;
  static constexpr uint32_t kConfigRow = 2;
  /// The sample's "hum", given in the haste's place when asked for: it takes its own motion speed row and
  /// raises the screen's effect level.
  static constexpr uint32_t kHumRow = 3;
  /// The kind it is swapped for and that one's row: the sample's "shield", the way a shield pickup
  /// replaces a running haste (its display row shows a capped, fading-in overlay).
  static constexpr uint32_t kSwapKind = 2;
  static constexpr uint32_t kSwapRow = 1;
  /// Seconds from the first round's play to the effect, and how long each grant lasts.
  static constexpr double kGiveAfter = 2.0;
  static constexpr double kLasts = 3.0;
  /// Seconds from the grant to its renewal, and from the renewal to the swap (both inside kLasts).
  static constexpr double kRenewAfter = 1.5;
  static constexpr double kSwapAfter = 2.0;

  /// The row of the first grant and its renewal (kConfigRow unless set).
  void SetFirstRow(uint32_t row) { firstRow_ = row; }
  uint32_t FirstRow() const { return firstRow_; }
  /// The round's play began at `now`: the effect is due a little later, once a match.
  void Plan(double now, uint8_t clientSeat);
  /// What is due at `now`: the grant, its renewal, the swap, or the take-off once its time is up.
  Messages Step(double now);
  /// Takes an effect still on off at once (the round ends before its time).
  Messages TakeOffNow();

  int Given() const { return given_; }
  int Renewed() const { return renewed_; }
  int Swapped() const { return swapped_; }
  int TakenOff() const { return takenOff_; }

 private:
  enum class Phase { Idle, Due, Given, Renewed, Swapped, Done };

  Messages TakeOff();

  Phase phase_ = Phase::Idle;
  double nextAt_ = -1;
  double endsAt_ = -1;
  uint32_t onKind_ = 0;
  uint64_t owner_ = 0;
  uint32_t firstRow_ = kConfigRow;
  int given_ = 0;
  int renewed_ = 0;
  int swapped_ = 0;
  int takenOff_ = 0;
};

}  // namespace kestrel::peers
