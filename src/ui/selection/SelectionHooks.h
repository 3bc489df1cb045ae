#pragma once
// What the match preparation and selection screens ask of the application:
// the background music state. The start-up fills it; unfilled it does nothing.

#include <functional>

namespace kestrel::ui {

struct SelectionHooks {
  static void SetMusicStateHook(std::function<void(int)> hook);
  static void SetMusicState(int state);
};

}  // namespace kestrel::ui
