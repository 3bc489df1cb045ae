#pragma once
// The server knocks the client's player down once a match and gets it up
// again, with the full state the client reads (1130): near the end of the
// last round, once the client's player has nothing left to do (its drone, if
// it put one down, has been left), its state goes to the knock-down from
// standing (state code 22), and a moment later, once the knock-down has run
// into the downed form, to crouching (3), up again. A player that is dead or
// has too little of the round left to get up again stays down until the
// battle's end; with less still it is left alone. The match thread only.
//
// In its notices form the server tells the client's agent instead (113): it
// is downed (the client knocks its character down out of its stance), then
// taken into the second downed form, back into the main one, downed again
// (the third form) and up.

#include <cstdint>
#include <memory>

#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class PeerKnockDown {
 public:
  /// Through the full player state, through the agent-state notices, or through a chain of notices
  /// that takes the client's player from each downed form into each other and up again.
  enum class Form { FullState, Notices, NoticeChain };
  explicit PeerKnockDown(Form form = Form::FullState) : form_(form) {}

  /// The notices' codes: downed (a second time: the third form), the second form, back to the main
  /// form, up again.
  static constexpr uint8_t kNoticeDowned = 1;
  static constexpr uint8_t kNoticeSecondForm = 2;
  static constexpr uint8_t kNoticeMainForm = 3;
  static constexpr uint8_t kNoticeRevived = 4;
  /// In the notices form: seconds from the first notice to the second form (past the knock-down with
  /// room for a slow frame), and between the further notices.
  static constexpr double kNoticeFirstGap = 1.2;
  static constexpr double kNoticeGap = 0.3;
  static constexpr double kNoticesSeconds = kNoticeFirstGap + 3 * kNoticeGap;
  /// The chain's further notices after the first down, each kNoticeGap apart: several come while the
  /// knock-down (0.8 s) still runs; the up at its end comes last.
  static constexpr int kChainLength = 10;

  /// The state codes: knocked down from standing, and crouching.
  static constexpr uint8_t kKnockedDown = 22;
  static constexpr uint8_t kCrouching = 3;
  /// Seconds down: the client's knock-down (0.8 s) and a few frames in the downed form after it.
  static constexpr double kDownSeconds = 0.95;
  /// Seconds after the client's last act before it goes down, and the round's time it needs left
  /// (the plan that flies the drone ends a second or two before the last round does).
  static constexpr double kAfterLastAct = 0.1;
  static constexpr double kNeedsLeft = kDownSeconds + 0.1;
  /// Without a drone the client's player is idle this long before the round's end.
  static constexpr double kIdleBeforeEnd = 4.0;

  /// With less than kNeedsLeft but this much of the round left it goes down all the same, and the
  /// battle's end finds it down.
  static constexpr double kNeedsLeftToGoDown = 0.2;

  struct Counts {
    int downs = 0;
    int ups = 0;
    int leftDown = 0;  ///< down too late in the round to be got up before its end
    int noTime = 0;    ///< the last act came too late in the round for either
    /// The notices form: the second form, back to the main one, downed again.
    int secondForms = 0;
    int mainForms = 0;
    int downedAgain = 0;
    /// The chain form: ups before the last.
    int upsBetween = 0;
  };

  /// What is due at `now` in the last round, ending at `roundEndsAt`; `idleSince` is when the client's
  /// player did its last act (negative while it still has one to do).
  PeerPlayers::Messages Step(double now, double roundEndsAt, double idleSince, const PeerPlayers& players);
  const Counts& GetCounts() const { return counts_; }
  /// The server's downed notice (113) of the code for the player in `seat`.
  static std::shared_ptr<net::IBattleMessage> Notice(uint8_t seat, uint8_t code);
  /// Done with the client's player: got up, left down, or no time was left.
  bool Finished() const { return phase_ == Phase::Done; }

 private:
  enum class Phase { Waiting, Down, Done };
  static std::shared_ptr<net::IBattleMessage> StateOf(const PeerPlayers::Player& client, uint8_t code);
  /// The message that puts the client down or gets it up in this form.
  std::shared_ptr<net::IBattleMessage> DownOf(const PeerPlayers::Player& client) const;
  std::shared_ptr<net::IBattleMessage> UpOf(const PeerPlayers::Player& client) const;
  double DownSeconds() const {
    return form_ == Form::Notices       ? kNoticesSeconds
           : form_ == Form::NoticeChain ? kNoticeGap * (kChainLength + 1)
                                        : kDownSeconds;
  }
  int FurtherCount() const { return form_ == Form::Notices ? 3 : form_ == Form::NoticeChain ? kChainLength : 0; }
  uint8_t FurtherCode(int i) const;

  Form form_;
  Phase phase_ = Phase::Waiting;
  double upAt_ = 0;
  /// The notices form: the further notices sent so far, and when the next is due.
  int furtherSent_ = 0;
  double nextNoticeAt_ = 0;
  Counts counts_;
};

}  // namespace kestrel::peers
