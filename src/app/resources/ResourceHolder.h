#pragma once
// A per-owner ledger of assets obtained through the resource manager. An owner
// (view, panel, preview, manager, script) loads through its holder and gives
// everything back with one ReleaseAll, which the destructor also runs.
//
// Invariant: every recorded (path, mapped type) pair and every asynchronous
// load in flight holds exactly one resource-manager reference, and ReleaseAll
// gives each back exactly once. A second load of a recorded pair (a Load, or an
// asynchronous completion that a synchronous Get overtook) returns its extra
// reference at once; two LoadAsync calls for one pair share one load; a load
// in flight when the holder is released is unloaded then, its handles finish
// with null and its late completion is ignored.
//
// Type mapping: Component and its derived types are recorded under GameObject,
// settings-asset types under ScriptableObject, other types as themselves.
// Main thread only; queued loads are served on the shared coroutine runner.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/resources/AssetType.h"
#include "engine/Coroutine.h"
#include "engine/Object.h"

namespace kestrel::app {

/// Waitable result of ResourceHolder::LoadAsync: keeps a coroutine waiting until done.
class ResourceLoadHandle final : public engine::CustomYieldInstruction {
 public:
  explicit ResourceLoadHandle(std::string path) : HandlePath(std::move(path)) {}

  const std::string& GetPath() const { return HandlePath; }
  float GetProgress() const { return HandleProgress; }
  bool IsDone() const { return HandleDone; }
  engine::Ref<engine::Object> GetAsset() const { return HandleAsset; }
  void SetDone(bool done) { HandleDone = done; }
  void SetAsset(engine::Ref<engine::Object> asset) { HandleAsset = asset; }
  void SetProgress(float progress) { HandleProgress = progress; }
  /// Done, with the asset stored; runs the done callbacks once.
  void Complete(engine::Ref<engine::Object> asset) {
    HandleDone = true;
    HandleAsset = asset;
    std::vector<std::function<void(engine::Ref<engine::Object>)>> done = std::move(HandleOnDone);
    HandleOnDone.clear();
    for (auto& f : done) f(asset);
  }
  /// Called with the asset when the handle completes (at once when it is done).
  void OnDone(std::function<void(engine::Ref<engine::Object>)> callback) {
    if (!callback) return;
    if (HandleDone) {
      callback(HandleAsset);
      return;
    }
    HandleOnDone.push_back(std::move(callback));
  }

  bool keepWaiting() override { return !HandleDone; }

 private:
  std::string HandlePath;
  float HandleProgress = 0.0f;
  bool HandleDone = false;
  engine::Ref<engine::Object> HandleAsset;
  std::vector<std::function<void(engine::Ref<engine::Object>)>> HandleOnDone;
};
using ResourceLoadHandlePtr = std::shared_ptr<ResourceLoadHandle>;

/// One deferred load of ResourceHolder::Enqueue; a cancelled one stays queued and is skipped.
struct QueuedLoad {
  using Callback = std::function<void(engine::Ref<engine::Object>)>;
  QueuedLoad(std::string path, const AssetType& type, Callback callback)
      : QueuedPath(std::move(path)), QueuedType(&type), QueuedCallback(std::move(callback)) {}

  std::string QueuedPath;
  const AssetType* QueuedType;
  Callback QueuedCallback;
  bool QueuedActive = true;
};
using QueuedLoadPtr = std::shared_ptr<QueuedLoad>;

class ResourceHolder {
 public:
  ResourceHolder();
  /// Gives back everything still held or in flight.
  ~ResourceHolder();
  ResourceHolder(const ResourceHolder&) = delete;
  ResourceHolder& operator=(const ResourceHolder&) = delete;

  /// Number of recorded pairs.
  int Count() const;
  bool Has(const std::string& path, const AssetType& type) const;
  /// Component types: true when the game object is recorded, with its component (or null).
  bool TryGet(const std::string& path, const AssetType& type, engine::Ref<engine::Object>& out) const;
  /// The recorded object, else a synchronous load.
  engine::Ref<engine::Object> Get(const std::string& path, const AssetType& type);
  /// A synchronous load, recorded also when nothing was found (so it is still unloaded once).
  engine::Ref<engine::Object> Load(const std::string& path, const AssetType& type);
  /// Records an object as if this holder had loaded it (ReleaseAll unloads it once).
  /// Recording a pair already recorded logs an error and replaces the object.
  void Record(const std::string& path, const AssetType& type, engine::Ref<engine::Object> object);
  /// A handle that is done at once when the pair is recorded, else after the load.
  ResourceLoadHandlePtr LoadAsync(const std::string& path, const AssetType& type);
  /// A load served synchronously one per frame, from the frame after the first Enqueue.
  QueuedLoadPtr Enqueue(const std::string& path, const AssetType& type, QueuedLoad::Callback callback);
  void Cancel(const QueuedLoadPtr& item);
  /// Unloads one recorded pair and forgets it; false when it was not recorded.
  bool Release(const std::string& path, const AssetType& type);
  /// Unloads every recorded pair and every load in flight once, stops the queue (its items stay).
  void ReleaseAll();

  /// Asynchronous loads in flight (diagnostics, tests).
  int PendingCount() const;
  /// Items waiting in the queue, cancelled ones included.
  int QueuedCount() const;
  bool IsQueueRunning() const;

  template <class T>
  bool Has(const std::string& path) const {
    return Has(path, AssetType::Of<T>());
  }
  template <class T>
  engine::Ref<T> Get(const std::string& path) {
    return Get(path, AssetType::Of<T>()).template As<T>();
  }
  /// Get with T; null when the result is not a T.
  template <class T>
  engine::Ref<T> Load(const std::string& path) {
    return Get<T>(path);
  }

 private:
  class Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace kestrel::app
