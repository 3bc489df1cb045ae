#pragma once
// What the battle heads-up and result views ask of the application: the
// background music state and the scripts' result action (its flag, whether
// it may run, running it with a completion) and the resource manager's load
// tracing. The start-up fills it; unfilled the calls do nothing and the
// queries answer false.

#include <functional>

namespace kestrel::ui {

struct HudHooks {
  std::function<void(int)> setMusicState;
  std::function<bool()> actionFlag;
  std::function<bool()> actionAllowed;
  std::function<void(std::function<void()> done)> runAction;
  /// The resource manager's load tracing (a notice per new loader while on).
  std::function<bool()> getTraceLoads;
  std::function<void(bool)> setTraceLoads;

  static void Install(HudHooks hooks);
  static void Clear() { Install({}); }
  static void SetMusicState(int state);
  static bool GetActionFlag();
  static bool IsActionAllowed();
  static void RunAction(std::function<void()> done);
  static bool GetTraceLoads();
  static void SetTraceLoads(bool on);
};

}  // namespace kestrel::ui
