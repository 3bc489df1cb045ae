#pragma once
// The process-wide switch of the debug panels' live rows. On unless a tester
// turns it off (then the rows keep their last values). Main thread only.

namespace kestrel {

class DebugSwitch {
 public:
  static bool IsOn() { return On(); }
  static void SetOn(bool on) { On() = on; }

 private:
  static bool& On() {
    static bool on = true;
    return on;
  }
};

}  // namespace kestrel
