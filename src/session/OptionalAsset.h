#pragma once
// Loads whose asset may rightly be missing, such as an item's own preview
// controller: while a scope for a path is open on this thread, a load of that
// path that finds nothing gives null without an error. Other paths, loaded
// inside the scope or not, still report what they miss.

#include <string>
#include <vector>

namespace kestrel::session {

class OptionalAssetScope final {
 public:
  explicit OptionalAssetScope(std::string path);
  ~OptionalAssetScope();
  OptionalAssetScope(const OptionalAssetScope&) = delete;
  OptionalAssetScope& operator=(const OptionalAssetScope&) = delete;

  /// The paths of the scopes open on this thread, innermost last.
  static const std::vector<std::string>& Open();
};

}  // namespace kestrel::session
