#pragma once
// The target device's match: the first round's play begins with the objective
// placed (value 3) and an opponent's device standing in front of the client's
// player, which the client's target device is worked on. The client applies
// and reports the values itself (653): working (2), then worked (4), with its
// state event 463 kind 2 [0] at the end; the server counts the works it hears
// and refuses a work report while no device of its stands. In the contested
// match the server sets the objective back (655, placed) the first time it
// hears the client begin a work, as when another player's act undoes it.
// The match thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class PeerTargetDevice {
 public:
  /// The device's object kind and the opponent's item slot its id carries (the sample surface device's row,
  /// which names its physics object).
  static constexpr uint32_t kKind = 35;
  static constexpr uint32_t kSlot = 5220;
  /// Where it stands: ahead of the client's spawn, facing away from it, so that its front anchor lies between.
  static constexpr Point3 kAt{0.0f, 0.0f, 2.0f};
  /// The objective value the match starts with: the device placed.
  static constexpr uint8_t kPlaced = 3;
  /// The client's state event of a finished work.
  static constexpr uint32_t kWorkEvent = 2;
  /// The objective value the client reports as it begins a work.
  static constexpr int kWorking = 2;

  /// The sample character whose kit carries the device: the placer plays it, as the client must see the
  /// item its object names in its owner's hands.
  static constexpr int32_t kPlacerCharacter = 7800;
  /// The placer: the first player of the other side than the client's; 0 for none.
  static uint8_t Placer(const PeerPlayers& players, uint8_t clientSeat);

  struct Counts {
    int placed = 0;   ///< devices the server put out for the client to work on
    int worked = 0;   ///< works the client reported finished (463 kind 2 [0])
    int refused = 0;  ///< work reports with no device of the server's out
    int contested = 0;  ///< works the server set back as they began
  };

  /// The notice of the opponent's device, by the first player of the other side; null without one.
  std::shared_ptr<net::BattleMessage363> Place(const PeerPlayers& players, uint8_t clientSeat);
  /// A state event of the client's: a finished work is counted; `warning` is set for one the server refuses.
  void Hear(const net::BattleMessage463& event, std::string& warning);
  /// The client's objective value: in a contested match, the first work begun while the device stands is set
  /// back to placed (the value of the 655 to send); nothing otherwise.
  std::optional<uint8_t> Contest(int value);
  const Counts& GetCounts() const { return counts_; }

 private:
  Counts counts_;
  uint64_t device_ = 0;
};

}  // namespace kestrel::peers
