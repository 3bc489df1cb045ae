#pragma once
// Launching, stopping and placing thrown scene objects, and spawning their
// views and bodies. Views and bodies are prefabs of one folder, registered
// with the prefab registry under their full path on first use. Main thread only.

#include <functional>
#include <string>
#include <typeinfo>

#include "ecs/PackedId.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/ScriptableObject.h"
#include "engine/Vector.h"
#include "session/PreloadList.h"

namespace kestrel::world {

class PhysicsObjectBody;
class PhysicsObjectView;
class ViewedSceneObject;

/// A data asset that keeps one object, so that one path can name an asset of
/// any type (the remote devices' parts are stored this way).
class ObjectHolderAsset : public engine::ScriptableObject {
 public:
  ObjectHolderAsset() = default;
  const engine::Ref<engine::Object>& GetHeld() const { return held_; }
  void SetHeld(engine::Ref<engine::Object> held) { held_ = std::move(held); }

 private:
  engine::Ref<engine::Object> held_;
};

class PhysicsObjectUtil {
 public:
  /// Where the scene objects' view and body prefabs are: the folder the preload registers them under.
  static constexpr const char* kPrefabFolder = session::ConfigAssetPreloader::kObjectFolder;
  static constexpr int kPreloadCount = 1;
  /// (object id, position, Euler angles in degrees, velocity): one request of the sender.
  using PoseSender = std::function<void(ecs::PackedId, engine::Vector3, engine::Vector3, engine::Vector3)>;

  /// The rotation command, then the position command, for the model.
  static void SetPoseCommand(ViewedSceneObject* model, engine::Vector3 position, engine::Quaternion rotation);
  /// The view prefab of a row's path spawned at the pose with no parent; null (logged) when it cannot be.
  static engine::Ref<PhysicsObjectView> SpawnView(const std::string& path, engine::Vector3 position,
                                                  engine::Quaternion rotation);
  static engine::Ref<PhysicsObjectBody> SpawnBody(const std::string& path, engine::Vector3 position,
                                                  engine::Quaternion rotation);
  /// Flies the body from the pose along the direction at the throwable row's speed and drag.
  static void Launch(PhysicsObjectBody* body, ViewedSceneObject* model, engine::Vector3 position,
                     engine::Quaternion rotation, engine::Vector3 direction);
  /// The body's pose to the model, the body frozen, then the pose sent (the frozen body's velocity).
  static void StopAndReport(PhysicsObjectBody* body, ViewedSceneObject* model, const PoseSender& sendPose);
  /// The views spawned, and those of them whose renderers have a mesh (a model's, attached on spawn).
  struct ViewTally {
    int spawned = 0;
    int withMeshes = 0;
  };
  static const ViewTally& GetViewTally();
  /// The prefab folder's full name of a row's path, registered on first use; empty when it cannot be.
  static std::string EnsurePrefab(const std::string& path);
  /// What a holder asset at the path keeps; without a holder there, the path
  /// loaded as the type itself (null when neither is there).
  static engine::Ref<engine::Object> LoadAsset(const std::string& path, const std::type_info& type);
  template <class T>
  static engine::Ref<T> LoadAsset(const std::string& path) {
    return LoadAsset(path, typeid(T)).template As<T>();
  }
};

}  // namespace kestrel::world
