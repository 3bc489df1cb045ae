#pragma once
// Runs frames until a condition holds, for tests whose other side is a
// socket peer on its own thread: the test's clock stays frozen while real
// time bounds the wait.
#include <chrono>
#include <thread>

namespace kestrel::testing {

/// Calls frame() then checks pred() until it holds (true) or `limit` of real time passes (false).
template <class Frame, class Pred>
bool PumpUntil(Frame frame, Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    frame();
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace kestrel::testing
