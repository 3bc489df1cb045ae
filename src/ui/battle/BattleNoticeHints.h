#pragma once
// The battle's hint presenter: a notice about the local player's character
// (a state change, a count-down, a named event) turned into a config-driven
// hint. A notice is shown only in state 2; its kind picks the hint id, the
// hint row gives the text (formatted for some kinds) and the hint center
// presents it. Main thread only.

#include <string>

#include "battle/BattleNotice.h"

namespace kestrel::ui {

class BattleNotice {
 public:
  static constexpr int kShownState = 2;

  int state = 0;
  int kind = 0;
  float valueA = 0;
  int subKind = 0;
  float valueB = 0;
  bool flag = false;
  std::string argument;

  /// A request of the battle context's request event, for the local team:
  /// its kind is the state, its code the kind, its duration the second value
  /// of a kind-10 notice, its value the first, its flag both the flag and the sub-kind.
  static void Present(const battle::BattleHintRequest& request, int localTeam);
  static BattleNotice FromRequest(const battle::BattleHintRequest& request);

  /// The hint of the kind (none outside state 2 and kinds 1 to 12); a hint
  /// without a row, or a text list too short for kinds 3 and 4, shows nothing.
  void ShowHint() const;
  /// The hint id of the kind, 0 for none.
  int HintId() const;
};

}  // namespace kestrel::ui
