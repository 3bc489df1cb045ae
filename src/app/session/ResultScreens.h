#pragma once
// The player's taps on the screens after a match, for a run without a player
// (the host program): the battle end view's continue button, which leads on
// to the match result pages, and leaving those pages for the lobby. Main
// thread only.

namespace kestrel::app {

struct ResultScreens {
  /// Presses the battle end view's continue button; false while the view is not up.
  static bool Continue();
  /// Leaves the match result pages; false while they are not up.
  static bool Leave();
  /// Taps the roll page's tab once the pages count down to it after the
  /// experience page (a player who has seen the fill goes on at once); false
  /// while that countdown does not run or has not yet shown a second pass.
  static bool SkipToRoll();
  /// Whether the match result pages still run their own steps: a countdown
  /// to the next page, the experience page's fill and rank change, or the
  /// reward roll.
  static bool Settling();
};

}  // namespace kestrel::app
