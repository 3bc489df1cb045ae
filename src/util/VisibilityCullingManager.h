#pragma once
// The scene-wide visibility service on the application's persistent root. The
// engine has no cameras or culling groups yet, so the manager holds only its
// instance and its switch; the entries and the polling routine come with them.

#include "engine/Behaviour.h"
#include "engine/Camera.h"

namespace kestrel::util {

class VisibilityCullingManager final : public engine::Behaviour {
 public:
  /// The live manager (the latest to wake), or null.
  static engine::Ref<VisibilityCullingManager> Instance();
  static void SetInstance(engine::Ref<VisibilityCullingManager> manager);

  bool CullingEnabled() const { return cullingEnabled_; }
  void SetCullingEnabled(bool enabled) { cullingEnabled_ = enabled; }

  /// The camera the culling measures from (the battle's main camera); a
  /// culling group, once there is one, takes it as its target.
  void SetCamera(engine::Ref<engine::Camera> camera) { camera_ = std::move(camera); }
  engine::Ref<engine::Camera> GetCamera() const { return camera_ ? camera_ : nullptr; }
  /// Forgets the battle's camera (the session's release).
  void Clear() { camera_ = nullptr; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool cullingEnabled_ = true;
  engine::Ref<engine::Camera> camera_;
};

}  // namespace kestrel::util
