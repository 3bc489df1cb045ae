#pragma once
// A mask of the transforms a layer of animation may move: transform paths
// below the animator ("Hips/Spine"), each on or off. Paths not listed are off.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace kestrel::engine {

class AvatarMask final : public Object {
 public:
  explicit AvatarMask(std::string name = "New Avatar Mask") : Object(std::move(name)) {}

  int transformCount() const { return static_cast<int>(transforms_.size()); }
  /// Adds a path (or switches a listed one).
  void AddTransformPath(std::string path, bool active = true);
  /// "" and false out of range.
  std::string GetTransformPath(int index) const;
  bool GetTransformActive(int index) const;
  void SetTransformActive(int index, bool active);
  /// Whether the path is listed and on.
  bool IsActive(std::string_view path) const;

 private:
  std::vector<std::pair<std::string, bool>> transforms_;
};

}  // namespace kestrel::engine
