#pragma once
// The device's side of --no-network: the device starts with nothing
// reachable, so the SDK's start waits for the network. While it waits the
// link changes once without reaching anything; the SDK's network alert comes,
// the player presses its Retry while still offline and gets the alert again;
// the network comes back and the player presses Retry once more, and the
// SDK's start goes on. One step a frame, each reported.

#include <functional>
#include <memory>
#include <string>

namespace kestrel::platform {
class AlertStandIn;
}

namespace kestrel::host {

class NetworkWait {
 public:
  using Say = std::function<void(const std::string&)>;
  /// Before the modules start: nothing reachable, and the native alerts kept
  /// for the player to answer instead of answered by their default button.
  void Begin();
  /// One step a frame until the SDK's start has its network; then the
  /// headless alerts come back.
  void Frame(const Say& say);
  bool done() const { return step_ == kDone; }

 private:
  static constexpr int kDone = 100;
  std::shared_ptr<platform::AlertStandIn> alerts_;
  int step_ = 0;
};

}  // namespace kestrel::host
