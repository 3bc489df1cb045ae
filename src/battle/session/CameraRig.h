#pragma once
// The battle camera's per-frame record: the pose the camera target writes
// (position, rotation, the second camera's local pose, fields of view, near
// clip, shake level and time) and the full-screen overlay state (a fade colour
// and amount, two overlay flags). The rig animates the fade; the camera root
// turns the overlay state into screen materials every frame. Main thread only.

#include <cstdint>

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::battle {

class CameraPose {
 public:
  engine::Vector3 position;
  engine::Quaternion rotation = engine::Quaternion::identity();
  engine::Quaternion secondRotation = engine::Quaternion::identity();
  engine::Vector3 secondPosition;
  float nearClipPlane = 0.1f;
  /// True while the target's own camera settings (fields of view, near clip) apply.
  bool ownSettings = false;
  engine::Color overlayColour{0, 0, 0, 1};
  float fadeAmount = 0;
  bool overlayA = false;
  bool overlayB = false;
  /// 0 none, 1..3 the shake clip's level.
  int shakeLevel = 0;
  float shakeTime = 0;

  float GetFieldOfView() const { return fieldOfView_; }
  float GetSecondFieldOfView() const { return secondFieldOfView_; }
  void SetSecondFieldOfView(float v) { secondFieldOfView_ = v; }
  /// Sets both fields of view.
  void SetFieldOfView(float v) { fieldOfView_ = secondFieldOfView_ = v; }
  void SetFieldsOfView(float first, float second) {
    fieldOfView_ = first;
    secondFieldOfView_ = second;
  }

 private:
  float fieldOfView_ = 60;
  float secondFieldOfView_ = 60;
};

/// Animates the pose's fade amount towards 1 (FadeIn) or 0 (FadeOut), then rests.
class CameraRig {
 public:
  explicit CameraRig(CameraPose* pose) : pose_(pose) {}
  void FadeIn(engine::Color colour, float duration);
  void FadeOut(float duration);
  /// Once per frame, before the camera root applies the pose.
  void Step();
  CameraPose* GetPose() const { return pose_; }
  bool IsDone() const { return done_; }

 private:
  CameraPose* pose_;
  bool done_ = true;
  float amount_ = 0;
  float rate_ = 0;
};

/// The shader properties of the overlay materials.
struct ScreenOverlayIds {
  static int ColourProperty();
  static int SizeProperty();
};

/// At the root of the camera rig: shows the fade and the overlay flags through screen materials.
class CameraRoot final : public engine::Behaviour {
 public:
  int32_t fadeMaterial = 0;
  int32_t overlayAMaterial = 0;
  int32_t overlayBMaterial = 0;
  int32_t overlayABMaterial = 0;

  /// Enables itself while the pose shows anything and activates its materials; a null pose does nothing.
  void ApplyPose(CameraPose* pose);

  std::unique_ptr<engine::Component> Clone() const override { return std::unique_ptr<engine::Component>(new CameraRoot(*this)); }

 protected:
  /// Makes the four materials ahead of their first use.
  void Start() override;
};

}  // namespace kestrel::battle
