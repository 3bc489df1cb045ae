#pragma once
// The player's taps in the lobby, for a run without a player (the host
// program): the match preparation screen's next button, which asks the server
// for the following step, and the button of an alert on screen. Main thread
// only.

namespace kestrel::app {

struct PrepScreens {
  /// Presses the preparation screen's next button; false while the screen is
  /// not up or already shows its last step.
  static bool Next();
  /// The step the preparation screen shows (0: none, or the screen is not up).
  static int Step();
  /// Counts the frames an alert is up in `frames`; once it reaches `after`,
  /// presses the alert's default button and returns true. No alert resets the count.
  static bool DismissAlert(int& frames, int after);
  /// Whether an alert is on screen.
  static bool AlertShown();
};

}  // namespace kestrel::app
