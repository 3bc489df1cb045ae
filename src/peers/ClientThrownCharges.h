#pragma once
// The client's thrown charges (object kinds 18 and 31) as the server plays them.
// The launch report (200) of kind 18 is answered with the throw taken (201) and the
// charge kept where it was thrown from, the only place the client reports. A charge
// of kind 31 reports itself in object records (431): its first is its spawn, which
// the server keeps, the later ones its poses as it flies and sticks, which move it.
// The trigger report (31) sets off every charge of the client still out: each
// of the peer's players on the other side within the blast's reach that no
// wall shelters takes a hit (as a shot's, the kill with the last of its
// health), the same blast breaks the map's blocks in its reach (the caller
// takes its centres with TakeBlasts), and a moment later the charge is released (368, mode 3), which
// tells the thrower its charge is gone. The moment lets the thrower's hands
// reach the trigger and press it first: a charge gone before then would read
// to its player as one lost before it could go off. A trigger with no charge
// out is a warning and changes nothing. A charge out and not yet set off can
// be taken back by its thrower (366): every player hears of it (367) and the
// charge is released (368, mode 3), as one that went off is. The match thread only.

#include <cstdint>
#include <utility>
#include <vector>

#include "peers/PeerPlayers.h"

namespace kestrel::net {
class BattleMessage200;
class BattleMessage31;
class BattleMessage366;
class BattleMessage431;
}  // namespace kestrel::net

namespace kestrel::peers {

class ClientThrownCharges {
 public:
  using Messages = PeerPlayers::Messages;
  static constexpr uint32_t kObjectKind = 18;
  /// The charge that sticks where it lands, reported in object records.
  static constexpr uint32_t kStickingKind = 31;
  /// Metres from the charge within which a chest takes the blast.
  static constexpr float kBlastReach = 5.0f;
  /// The removal mode of a charge that went off: released, its thrower told.
  static constexpr int32_t kReleased = 3;
  /// More charges out at once than a loadout throws; a flood beyond it is not kept.
  static constexpr size_t kMaxOut = 8;
  /// Seconds from the trigger report to the release: past the switch to the trigger and its press.
  static constexpr double kReleaseAfter = 1.5;

  struct Counts {
    int thrown = 0;      ///< launch reports of the client's charges taken
    int triggered = 0;   ///< trigger reports that set a charge off
    int wentOff = 0;     ///< charges set off
    int playersHit = 0;  ///< the peer's players their blasts hit
    int sheltered = 0;   ///< players within reach a wall sheltered
    int idle = 0;        ///< trigger reports with no charge out
    int released = 0;    ///< charges released after going off
    int sticking = 0;      ///< spawn records of the client's charges of kind 31 taken (among `thrown`)
    int stickingPoses = 0; ///< their later records, which moved them
    int takenBack = 0;     ///< charges their thrower took back before they went off
    int repeatedRemovals = 0; ///< with repeated removals: removals sent again after a release
  };

  /// Each release is followed by the same charge's removal in the two other modes (dispose, then
  /// discard), as a server that repeats a removal sends: the client has nothing left to remove.
  void SetRepeatRemovals(bool on) { repeatRemovals_ = on; }
  static constexpr int32_t kDisposed = 1;
  static constexpr int32_t kDiscarded = 2;

  /// The client's launch report: the throw taken; nothing for another object kind.
  Messages Launched(const net::BattleMessage200& report);
  /// The client's object record (431) of a charge of kind 31: its spawn, then its poses; nothing for another kind.
  void Reported(const net::BattleMessage431& record);
  /// The client's trigger report at `now`: its charges' blasts; their releases follow in Step.
  Messages Triggered(const net::BattleMessage31& report, PeerPlayers& players, double now);
  /// A charge of the client's is out and not yet set off.
  bool HasChargeOut() const {
    for (const Out& o : out_)
      if (o.releaseAt < 0) return true;
    return false;
  }
  /// The charge `id` is the client's, out and not yet set off.
  bool Holds(uint64_t id) const {
    for (const Out& o : out_)
      if (o.id == id && o.releaseAt < 0) return true;
    return false;
  }
  /// The thrower (seat `seat`) takes back a charge it holds: the take-back heard and the charge removed;
  /// nothing for a charge it does not hold.
  Messages TakenBack(const net::BattleMessage366& recall, uint8_t seat);
  /// The releases due at `now`.
  Messages Step(double now);
  /// The centres of the blasts set off since the last call, for the map's blocks in their reach.
  std::vector<Point3> TakeBlasts() { return std::exchange(blasts_, {}); }
  /// A new round: the charges of the last one are gone with its world.
  void Forget() {
    out_.clear();
    blasts_.clear();
  }

  const Counts& GetCounts() const { return counts_; }

 private:
  struct Out {
    uint64_t id = 0;
    Point3 at;
    double releaseAt = -1;  ///< set off: when it is released
  };
  std::vector<Out> out_;
  std::vector<Point3> blasts_;
  Counts counts_;
  bool repeatRemovals_ = false;
};

}  // namespace kestrel::peers
