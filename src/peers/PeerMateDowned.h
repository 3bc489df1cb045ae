#pragma once
// The server downs one of the client's mates once a match and takes it
// through the downed forms by the agent-state notices (113), as it does for
// any player: a couple of seconds into the second round's play (the only
// round of a one-round match) the first living mate is downed, taken into the
// second downed form, back into the main one, and got up. The mate's own
// client reports each downed form it enters (3), which the server relays to
// the others (4): the main form once its knock-down has run, then the second
// and the main one again. While down the
// server holds it (no walk, no reports, no fire, no one fires at it); once up
// it walks on. A mate killed meanwhile ends the act. The match thread only.
//
// In its revive form the mate goes down beside the client's player and stays
// in the main form until the client revives it (226): a start for the downed
// mate gets it up once the revive's time has passed, an abandonment puts that
// off until the next start; a report naming anyone else, or an unknown value,
// is refused with a warning.

#include <cstdint>

#include "peers/PeerKnockDown.h"
#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class PeerMateDowned {
 public:
  /// The notices' codes: downed, the second form, back to the main form, up again.
  static constexpr uint8_t kDowned = PeerKnockDown::kNoticeDowned;
  static constexpr uint8_t kSecondForm = PeerKnockDown::kNoticeSecondForm;
  static constexpr uint8_t kMainForm = PeerKnockDown::kNoticeMainForm;
  static constexpr uint8_t kUp = PeerKnockDown::kNoticeRevived;
  /// The pose kinds of the mate's own state reports: the main downed form and the second.
  static constexpr uint8_t kMainFormKind = 26;
  static constexpr uint8_t kSecondFormKind = 27;
  /// Seconds into the round's play before the mate is downed, and between its steps (past the knock-down).
  static constexpr double kDownAfter = 2.0;
  static constexpr double kGap = 0.9;
  /// The revive form: how far from the client's player the mate lies, and the revive's time (the sample
  /// reviver's use time).
  static constexpr float kBeside = 1.2f;
  static constexpr double kReviveSeconds = 2.0;
  /// How long after the mate got up a report on it counts as late rather than wrong.
  static constexpr double kLateSlack = 2.0;
  /// The revive report's values: started, abandoned.
  static constexpr int kReviveStarted = 1, kReviveAbandoned = 2;

  struct Counts {
    int downed = 0;
    int secondForms = 0;
    int mainForms = 0;
    int ups = 0;
    int stateReports = 0;  ///< the mate's own downed-form reports relayed
    int givenUp = 0;  ///< no living mate, or the mate was killed while down
    /// The revive form: the client's starts and abandonments, the mates got up by them, and refused reports.
    int reviveStarts = 0;
    int reviveAbandons = 0;
    int revived = 0;
    int reviveRefused = 0;
    /// Reports on the mate within a moment after the server got it up: a client whose own revive time
    /// runs behind the server's clock still reports, and the report is moot rather than wrong.
    int reviveLate = 0;
  };

  /// The revive form: the mate goes down beside the client's player and waits for its revive.
  void SetReviveForm(bool on) { reviveForm_ = on; }
  /// The client's revive report on the player in `seat`; a warning for a refused one.
  void Revive(double now, uint8_t seat, int value);

  void Plan(double now) { dueAt_ = now + kDownAfter, phase_ = Phase::Planned; }
  /// What is due at `now`.
  PeerPlayers::Messages Step(double now, PeerPlayers& players);
  /// The round ends: a mate still down is let go (the next round places it anew).
  void EndNow(PeerPlayers& players);
  const Counts& GetCounts() const { return counts_; }
  uint8_t Mate() const { return seat_; }

 private:
  enum class Phase { Idle, Planned, Placed, Down };
  void Release(PeerPlayers& players);
  PeerPlayers::Messages Down(double now, PeerPlayers::Player& mate);

  Phase phase_ = Phase::Idle;
  double dueAt_ = 0;
  uint8_t seat_ = 0;
  int sent_ = 0;  ///< steps sent after the first notice
  bool reviveForm_ = false;
  double upAt_ = -1;  ///< the revive form: when the revive in progress gets the mate up (negative: none)
  double upSentAt_ = -1;  ///< when the revive last got the mate up (negative: never)
  Counts counts_;
};

}  // namespace kestrel::peers
