#pragma once
// The client's own gun actions (411): the server keeps, per item slot, the
// timed action the client's gun has begun (a reload, a round loaded, a round
// chambered, ...) and how it ended. A start stands only on a slot with no
// action running; an end (2 cut short, 4 done) only for the kind that runs
// there. The round-by-round loading reports each loaded round with a 4 while
// it runs and ends with a 2. Anything else is refused with a warning and
// changes nothing. Its sight going up and down (63) is counted beside them.
// The request has no answer to its sender: the others hear
// it relayed (412), and the loopback match has no other client. The match
// thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

namespace kestrel::net {
class BattleMessage63;
class BattleMessage411;
}  // namespace kestrel::net

namespace kestrel::peers {

class ClientGunActions {
 public:
  static constexpr int32_t kStart = 1, kCutShort = 2, kDone = 4;
  static constexpr int32_t kKinds = 14;
  /// The kinds of the gun's timed actions this server tells apart.
  static constexpr int32_t kReload = 0, kEmptyReload = 1, kFirstRound = 2, kRoundByRound = 3, kFromSpare = 5,
                           kChamberA = 8, kChamberB = 9;

  /// What the summary tells of them.
  struct Counts {
    int begun = 0;
    int magazines = 0;      ///< magazines filled at once (plain and empty reloads done)
    int roundsLoaded = 0;   ///< rounds loaded one at a time
    int fromMagazine = 0;   ///< rounds chambered from the magazine
    int fromSpare = 0;      ///< rounds chambered from the spare rounds
    int cutShort = 0;
    int refused = 0;
    int aimed = 0;          ///< the gun's sight raised (63 true)
    int lowered = 0;        ///< and lowered (63 false)
  };

  /// Takes the request; false when it is refused.
  bool Take(const net::BattleMessage411& request);
  void TakeAim(const net::BattleMessage63& report);
  Counts Tally() const;

  int Begun() const { return begun_; }
  int Done(int32_t kind) const { return kind >= 0 && kind < kKinds ? done_[static_cast<std::size_t>(kind)] : 0; }
  int CutShort() const { return cutShort_; }
  int Refused() const { return refused_; }
  /// Magazines filled at once (plain and empty reloads done).
  int MagazinesFilled() const { return Done(kReload) + Done(kEmptyReload); }
  /// Rounds loaded one at a time: the first round and each round of the loading loop.
  int RoundsLoaded() const { return Done(kFirstRound) + loopRounds_; }
  /// Rounds chambered from the magazine and from the spare rounds.
  int ChamberedFromMagazine() const { return Done(kChamberA) + Done(kChamberB); }
  int ChamberedFromSpare() const { return Done(kFromSpare); }

 private:
  bool Refuse(uint32_t slot, int32_t kind, int32_t phase, const char* why);

  std::map<uint32_t, int32_t> running_;  ///< slot -> the kind of its running action
  std::array<int, kKinds> done_{};
  int begun_ = 0;
  int cutShort_ = 0;
  int loopRounds_ = 0;
  int refused_ = 0;
  int aimed_ = 0;
  int lowered_ = 0;
};

}  // namespace kestrel::peers
