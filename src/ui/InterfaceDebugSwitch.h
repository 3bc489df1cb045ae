#pragma once
// Testers' switch of the interface's timed refreshes: while it is off, panels
// that refresh on a timer (every 1/30 s) stop refreshing.

namespace kestrel::ui {

struct InterfaceDebugSwitch {
  static inline bool Enabled = true;
};

}  // namespace kestrel::ui
