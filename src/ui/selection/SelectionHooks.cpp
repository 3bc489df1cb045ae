/*
 * Keeps one process-wide callback and passes music states to it; a state sent while none is set is
 * dropped.
 */
#include "ui/selection/SelectionHooks.h"

namespace kestrel::ui {

namespace {
std::function<void(int)>& MusicHook() {
  static std::function<void(int)> hook;
  return hook;
}
}  // namespace

void SelectionHooks::SetMusicStateHook(std::function<void(int)> hook) { MusicHook() = std::move(hook); }

void SelectionHooks::SetMusicState(int state) {
  if (MusicHook()) MusicHook()(state);
}

}  // namespace kestrel::ui
