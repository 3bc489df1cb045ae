#pragma once
// The scene-wide visibility service on the application's persistent root. The
// engine has no cameras or culling groups yet, so the manager holds only its
// instance and its switch; the entries and the polling routine come with them.

#include "engine/Behaviour.h"

namespace kestrel::util {

class VisibilityCullingManager final : public engine::Behaviour {
 public:
  /// The live manager (the latest to wake), or null.
  static engine::Ref<VisibilityCullingManager> Instance();
  static void SetInstance(engine::Ref<VisibilityCullingManager> manager);

  bool CullingEnabled() const { return cullingEnabled_; }
  void SetCullingEnabled(bool enabled) { cullingEnabled_ = enabled; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool cullingEnabled_ = true;
};

}  // namespace kestrel::util
