/*
 * Forwards calls to one process-wide set of functions, skipping those left empty.
 */
#include "ui/HudHooks.h"

namespace kestrel::ui {

namespace {
HudHooks& Hooks() {
  static HudHooks hooks;
  return hooks;
}
}  // namespace

// Replaces the whole set, so hooks left empty in the new one are switched off.
void HudHooks::Install(HudHooks hooks) { Hooks() = std::move(hooks); }

void HudHooks::SetMusicState(int state) {
  if (Hooks().setMusicState) Hooks().setMusicState(state);
}

bool HudHooks::GetActionFlag() { return Hooks().actionFlag && Hooks().actionFlag(); }

bool HudHooks::IsActionAllowed() { return Hooks().actionAllowed && Hooks().actionAllowed(); }

// Without a runAction hook, done is dropped uncalled.
void HudHooks::RunAction(std::function<void()> done) {
  if (Hooks().runAction) Hooks().runAction(std::move(done));
}

bool HudHooks::GetTraceLoads() { return Hooks().getTraceLoads && Hooks().getTraceLoads(); }

void HudHooks::SetTraceLoads(bool on) {
  if (Hooks().setTraceLoads) Hooks().setTraceLoads(on);
}

}  // namespace kestrel::ui
