#pragma once
// The interface framework as the scripts see it: the alert queue (one Show
// method whose argument shapes pick the dialog kind), the view manager's
// refresh and preload, the interface root's layers, helpers and top view,
// the pointer event relay, the client settings (fresh ones and the loaded one)
// and the hint system (HintBinding.h).
// Register (called at start-up) opens them in every script environment made
// afterwards.

namespace kestrel::app {

class InterfaceBinding {
 public:
  static void Register();
};

}  // namespace kestrel::app
