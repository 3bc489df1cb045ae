#pragma once
// The player's taps on the screens after a match, for a run without a player
// (the host program): the battle end view's script action and its continue button, which leads on
// to the match result pages, and leaving those pages for the lobby. Main
// thread only.

#include <string>
#include <utility>

namespace kestrel::app {

struct ResultScreens {
  /// Taps the battle end view's continue button; false while the view or its button is not up.
  static bool Continue();
  /// Taps the battle end view's script action; false while the view or its button is not up.
  static bool TapEndAction();
  /// The end scene's objects (the battle scene rig's) that are up, and all of them; 0 of 0 without the rig.
  static std::pair<int, int> EndSceneObjectsUp();
  /// How often the battle end view's showcase announced its first player; 0 without the view.
  static int EndShowcaseAnnouncements();
  /// Leaves the match result pages with a tap on their backdrop; false while they are not up.
  static bool Leave();
  /// Taps the experience page's tab while the rosters page counts down to it
  /// (a player who has seen the rosters goes on); false while that countdown
  /// does not run, has not yet shown a second pass, or leads to no roll.
  static bool SkipToExperience();
  /// Taps the roll page's tab once the pages count down to it after the
  /// experience page, or once the experience page tapped to has filled (a
  /// player who has seen the fill goes on at once); false before either.
  static bool SkipToRoll();
  /// One tap of a player who does not wait for the pages' animations: from the experience page
  /// while it fills on to the roll page, and from a running roll back to the experience page
  /// seen before, and on to the roll again; a page shown again shows its end at once. False when
  /// there is nothing left to tap through.
  static bool TapThrough();
  /// Whether the match result pages still run their own steps: a countdown
  /// to the next page, the experience page's fill and rank change, or the
  /// reward roll.
  static bool Settling();
  /// What the rosters page's rows show, side by side ("side 1: name score/kills/deaths, ...");
  /// empty while the pages are not up.
  static std::string DescribeRosters();
  /// The reward the roll page shows as won; empty while nothing is won or the pages are not up.
  static std::string WonReward();
  /// The rosters page's player actions, tapped once as a player would: the mode toggle off and the
  /// first other player's registry action (its view opens), the toggle on again and the first other
  /// player's script action (its button goes once the scripts have acted), then the result lists'
  /// button. What was tapped ("registry 7002 (pending 7002), script 7003 (button gone), lists"); empty
  /// while the pages are not up on the match's result or there was nothing to tap.
  static std::string ActOnRosters();
  /// Taps the experience page's rank detail button once the page has played its fill and rank
  /// change (a ranked match's result offers it); the rank it shows, or 0 while there is none to tap.
  static int OpenRankDetail();
  /// Taps the tab bar's action buttons that show (A, then B), once the pages have stopped counting
  /// down to their next page; the lobby request each sent ("418, 417"), empty while none shows.
  static std::string TapActionButtons();
};

}  // namespace kestrel::app
