#pragma once
// The interface's side of the game's ports: hints go to the hint center,
// view commands to the view command facade and the view manager, texts to
// the language manager, sound cues to the audio helper. The application
// installs them at start-up; installing twice is harmless.

namespace kestrel::ui {

class GamePorts {
 public:
  static void Install();
  /// Takes them out again (tests that want the game without an interface).
  static void Uninstall();
};

}  // namespace kestrel::ui
