/*
 * Keeps the list of shown screens under a mutex, the newest at the back.
 */
#include "platform/ViewController.h"

namespace kestrel::platform {

void ViewController::Present(const std::string& screen) {
  std::lock_guard<std::mutex> lock(mutex_);
  presented_.push_back(screen);
}

bool ViewController::Dismiss(const std::string& screen) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Searches from the back: with "a", "b", "a" shown, dismissing "a" leaves "a", "b".
  for (size_t i = presented_.size(); i-- > 0;) {
    if (presented_[i] == screen) {
      presented_.erase(presented_.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

std::vector<std::string> ViewController::presented() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return presented_;
}

ViewController& RootViewController() {
  // Never deleted, so references to it stay valid during shutdown.
  static auto* root = new ViewController("root");
  return *root;
}

}  // namespace kestrel::platform
