/*
 * Drives one black image found below the view's own object. Binding finds and hides it; showing
 * checks the arguments, stops a running fade, then hides the image or starts a new alpha tween;
 * destruction stops the tween. The stored image reference is the state these steps share, and it
 * stays empty when binding finds no image.
 */
#include "app/boot/BlackFadeView.h"

#include <optional>
#include <vector>

#include "core/Log.h"
#include "core/TransformUtil.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"

namespace kestrel::app {

namespace {
// The cast matches exact types only: an int 2 gives 2.0, while a long or a string gives no value.
std::optional<float> AsSeconds(const std::any& a) {
  if (const float* f = std::any_cast<float>(&a)) return *f;
  if (const double* d = std::any_cast<double>(&a)) return static_cast<float>(*d);
  if (const int* i = std::any_cast<int>(&a)) return static_cast<float>(*i);
  return std::nullopt;
}
}  // namespace

void BlackFadeView::OnBindControls() {
  engine::Ref<engine::GameObject> go = gameObject();
  if (!go) return;
  fadeImage_ = TransformFinder::FindChildComponent<engine::Image>(go->transform(), kFadeImageName);
  if (!fadeImage_) {
    Log::ErrorFormat("BlackFadeView: no image named {0}", kFadeImageName);
    return;
  }
  Hide();
}

void BlackFadeView::Hide() {
  if (fadeImage_) fadeImage_->gameObject()->SetActive(false);
}

void BlackFadeView::OnShow(const std::any& data) {
  const auto* args = std::any_cast<std::vector<std::any>>(&data);
  if (!args || args->empty()) return;
  const bool* show = std::any_cast<bool>(&(*args)[0]);
  if (!show) {
    Log::Error("BlackFadeView: the first argument is not a flag");
    return;
  }
  std::optional<float> seconds;
  if (*show) {
    if (args->size() > 1) seconds = AsSeconds((*args)[1]);
    if (!seconds) {
      Log::Error("BlackFadeView: showing needs the fade duration in seconds");
      return;
    }
  }
  if (!fadeImage_) return;
  engine::Image* image = fadeImage_.get();
  // Bad arguments have returned by now, so they leave a running fade alone. Killing first keeps
  // two fades from writing the same alpha.
  engine::Tween::Kill(image);
  if (!*show) {
    Hide();
    return;
  }
  image->gameObject()->SetActive(true);
  // The tween reads its start value from the image, so alpha must be 1 here. With 2 seconds and
  // in-quad easing, alpha after one second is 1 - 0.5 * 0.5 = 0.75.
  image->SetColor(engine::Color(0, 0, 0, 1));
  // The callbacks hold the image reference, not the view, and test it on every call.
  engine::Ref<engine::Image> ref = fadeImage_;
  engine::Tween::To([ref] { return ref ? ref->color().a : 0.0f; },
                    [ref](float a) {
                      if (ref) ref->SetColor(engine::Color(0, 0, 0, a));
                    },
                    0.0f, *seconds)
      ->SetTarget(image)
      ->SetLink(fadeImage_)
      ->SetEase(engine::Ease::InQuad)
      ->OnComplete([ref] {
        if (ref) ref->gameObject()->SetActive(false);
      });
}

void BlackFadeView::OnDestroying() {
  if (fadeImage_) engine::Tween::Kill(fadeImage_.get());
}

}  // namespace kestrel::app
