#pragma once
// The player's taps in the lobby, for a run without a player (the host
// program): the match preparation screen's next button, which asks the server
// for the following step, its mode button, an option of the loadout step's weapon, and the
// button of an alert on screen. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::ui {
class LoadoutStepView;
class OptionItem;
}  // namespace kestrel::ui

namespace kestrel::app {

struct PrepScreens {
  /// Presses the preparation screen's next button; false while the screen is
  /// not up or already shows its last step.
  static bool Next();
  /// Taps the preparation screen's mode button, which asks the scripts about the mode; false while it
  /// does not show.
  static bool AskMode();
  /// The step the preparation screen shows (0: none, or the screen is not up).
  static int Step();
  /// On the loadout step, taps the weapon's first option slot, picks another option of its kind in
  /// the option picker and confirms it (the server is asked for the change). What was picked
  /// ("kind 0 of 1001: 3601 for -1"); empty while the step or a slot with another option is not up.
  static std::string PickOption();
  /// What an option pick took: the slot's kind, the option chosen and the one it replaced.
  struct OptionPick {
    int kind = 0, chosen = 0, before = 0;
  };
  /// Taps the first visible one of `slots` (a row of the loadout step), picks another option of its
  /// kind in the step's option picker and confirms it; each tap goes through `tap`. None while no
  /// slot or no other option is up.
  static std::optional<OptionPick> PickOtherOption(ui::LoadoutStepView& step,
                                                   const std::vector<std::unique_ptr<ui::OptionItem>>& slots,
                                                   void (*tap)(ui::OptionItem&));
  /// Adds `step` seconds to `shown` while an alert is up; once it reaches `after`
  /// seconds, presses the alert's default button and returns true. No alert resets the count.
  static bool DismissAlert(double& shown, double step, double after);
  /// Whether an alert is on screen.
  static bool AlertShown();
};

}  // namespace kestrel::app
