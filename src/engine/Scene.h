#pragma once
// A loaded scene as a small value: a handle into the current player's scene
// table. A handle outlives its scene; once the scene is unloaded IsValid is
// false and the queries give neutral values. See SceneManager.h.

#include <string>
#include <vector>

#include "engine/Object.h"

namespace kestrel::engine {

class GameObject;
namespace detail {
class SceneTable;
}

class Scene {
 public:
  Scene() = default;

  int handle() const { return handle_; }
  /// True while the scene is known to the current player (loading or loaded).
  bool IsValid() const;
  bool isLoaded() const;
  /// The file name without its extensions ("" for a created scene's path).
  std::string name() const;
  std::string path() const;
  /// Position in the build list, -1 for scenes that are not in it.
  int buildIndex() const;
  int rootCount() const;
  std::vector<Ref<GameObject>> GetRootGameObjects() const;

  bool operator==(const Scene& other) const { return handle_ == other.handle_; }

 private:
  friend class SceneManager;
  friend class GameObject;
  friend class detail::SceneTable;
  explicit Scene(int handle) : handle_(handle) {}

  int handle_ = 0;
};

}  // namespace kestrel::engine
