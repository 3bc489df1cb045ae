#pragma once
// The battle's notice panels: what they show is their own; the battle hides
// them all and sets their shared value when a kill takes the screen. Panels
// add a hide handler while they exist. Main thread only.

#include <functional>

namespace kestrel::battle {

class BattleNoticePanel {
 public:
  using HideHandler = std::function<void()>;
  /// A token for RemovePanel.
  static int AddPanel(HideHandler hide);
  static void RemovePanel(int token);
  /// Every panel's hide handler, in the order they were added.
  static void HideAll();
  static void SetValue(int value);
  /// Forgets the panels and the value (tests).
  static void Reset();
};

}  // namespace kestrel::battle
