#pragma once
// The scene records of one Player and the loads that wait for the next frame.
// Private to the engine: Player owns one, SceneManager and Resources use it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Scene.h"

namespace kestrel::engine {
class AsyncOperation;
class SerializedAsset;
}  // namespace kestrel::engine

namespace kestrel::engine::detail {

struct SceneRecord {
  int handle = 0;
  std::string name;
  std::string path;
  int buildIndex = -1;
  bool loaded = false;
};

struct PendingSceneLoad {
  std::shared_ptr<AsyncOperation> operation;
  std::shared_ptr<const SerializedAsset> asset;
  std::string name;
  std::string path;
  int buildIndex = -1;
  bool additive = false;
};

class SceneTable {
 public:
  SceneTable();
  ~SceneTable();

  static Scene MakeScene(int handle) { return Scene(handle); }

  SceneRecord* Find(int handle);
  /// The active scene; an untitled one is made when nothing is loaded yet.
  int Active();
  /// Where new game objects go: the scene being built, else the active one.
  int CreationScene() { return building_ != 0 ? building_ : Active(); }
  /// The scene of persistent objects (made on first use).
  int Persistent();
  SceneRecord& Add(std::string name, std::string path, int buildIndex);
  void Remove(int handle);

  /// Runs at the start of every frame: activates due scene loads and finishes
  /// other deferred engine work.
  void OnFrameStart();
  void Defer(std::function<void()> work) { deferred_.push_back(std::move(work)); }

  std::vector<SceneRecord> records;
  std::vector<PendingSceneLoad> pending;
  int active = 0;
  int building_ = 0;

 private:
  int persistent_ = 0;
  int nextHandle_ = 1;
  std::vector<std::function<void()>> deferred_;
};

}  // namespace kestrel::engine::detail
