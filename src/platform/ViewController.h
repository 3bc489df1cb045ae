#pragma once
// A view controller: the surface platform screens are presented from. The
// headless platform draws nothing; a controller records what it was asked to
// present and dismiss, so tests read what a player would have seen.

#include <mutex>
#include <string>
#include <vector>

namespace kestrel::platform {

class ViewController {
 public:
  explicit ViewController(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  void Present(const std::string& screen);
  /// Removes the newest presentation of `screen`; false when it is not shown.
  bool Dismiss(const std::string& screen);
  /// Screens shown now, oldest first.
  std::vector<std::string> presented() const;

 private:
  std::string name_;
  mutable std::mutex mutex_;
  std::vector<std::string> presented_;
};

/// The engine's root view controller (lives for the process).
ViewController& RootViewController();

}  // namespace kestrel::platform
