/*
 * Runs a full-screen fade as a number in a shared camera pose, then turns that number and two
 * overlay flags into material properties and screen effect slots. The fade methods set a start
 * value and a rate, and stepping moves the value and stores it in the pose. ApplyPose reads the
 * pose afterwards, so stepping after it would show the fade a frame late.
 */
#include "battle/session/CameraRig.h"

#include "engine/Material.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "session/MaterialCache.h"
#include "session/ScreenEffectSlots.h"

namespace kestrel::battle {

void CameraRig::FadeIn(engine::Color colour, float duration) {
  if (!pose_) return;
  pose_->overlayColour = colour;
  done_ = false;
  pose_->fadeAmount = 0;
  amount_ = 0;
  // The rate is in amount per second: a duration of 0.5 gives 2. Zero or less gives a rate so
  // large that one ordinary frame passes 1 and is clamped there.
  rate_ = duration > 0 ? 1.0f / duration : 1e9f;
}

void CameraRig::FadeOut(float duration) {
  if (!pose_) return;
  done_ = false;
  pose_->fadeAmount = 1;
  amount_ = 1;
  rate_ = duration > 0 ? -1.0f / duration : -1e9f;
}

void CameraRig::Step() {
  if (done_ || !pose_) return;
  amount_ += rate_ * engine::Time::deltaTime();
  if (amount_ >= 1) {
    pose_->fadeAmount = 1;
    done_ = true;
  } else if (amount_ <= 0) {
    pose_->fadeAmount = 0;
    done_ = true;
  } else {
    pose_->fadeAmount = amount_;
  }
}

int ScreenOverlayIds::ColourProperty() {
  static const int id = engine::Shader::PropertyToID("_OverlayColor");
  return id;
}

int ScreenOverlayIds::SizeProperty() {
  static const int id = engine::Shader::PropertyToID("_OverlaySize");
  return id;
}

void CameraRoot::Start() {
  session::MaterialCache& cache = session::MaterialCache::GetInstance();
  for (int32_t id : {fadeMaterial, overlayAMaterial, overlayBMaterial, overlayABMaterial}) cache.Ensure(id);
}

void CameraRoot::ApplyPose(CameraPose* pose) {
  if (!pose) return;
  session::MaterialCache& cache = session::MaterialCache::GetInstance();
  const bool b = pose->overlayB;
  if (b) {
    const float size = static_cast<float>(engine::Screen::height()) * 0.25f;
    cache.SetFloat(overlayBMaterial, ScreenOverlayIds::SizeProperty(), size);
    cache.SetFloat(overlayABMaterial, ScreenOverlayIds::SizeProperty(), size);
  }
  bool fade = false;
  if (pose->fadeAmount > 0) {
    // The fade amount overwrites the colour's alpha in the pose itself, so an alpha given to
    // FadeIn never reaches the screen.
    pose->overlayColour.a = pose->fadeAmount;
    cache.SetColor(fadeMaterial, ScreenOverlayIds::ColourProperty(), pose->overlayColour);
    fade = true;
  }
  const bool on = b || pose->overlayA || fade;
  if (enabled() != on) SetEnabled(on);
  if (!on) return;
  session::ScreenEffectSlots& slots = session::ScreenEffectSlots::GetInstance();
  if (fade) slots.Add(fadeMaterial);
  // With both flags set, one combined material takes the place of two separate ones.
  if (b) slots.Add(pose->overlayA ? overlayABMaterial : overlayBMaterial);
  else slots.Add(overlayAMaterial);
}

}  // namespace kestrel::battle
