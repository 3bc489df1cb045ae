/*
 * Swaps animator controllers and drives layer weights, either over time or directly from two
 * inputs. A timed SetTarget only records the layer and the rate; Update then reads the present
 * weights back from the animator and moves them, so no fade progress is stored here. The
 * four-layer blend writes its weights at once and remembers the last inputs.
 */
#include "core/AnimatorUtil.h"

#include <cmath>

#include "core/CollectionErrors.h"
#include "engine/Mathf.h"
#include "engine/Time.h"

namespace kestrel {

using engine::Mathf;

void AnimatorUtil::SetController(const engine::Ref<engine::Animator>& animator,
                                 const engine::Ref<engine::RuntimeAnimatorController>& controller) {
  if (!controller) return;
  if (!animator) throw NullReferenceError("AnimatorUtil.SetController: the animator is missing");
  animator->SetRuntimeAnimatorController(controller);
  if (animator->isActiveAndEnabled()) animator->Update(0.0f);
}

AnimatorLayerFader::AnimatorLayerFader(engine::Ref<engine::Animator> animator,
                                       std::shared_ptr<const AnimatorLayerGroupList> groups)
    : animator_(std::move(animator)), groups_(std::move(groups)) {}

void AnimatorLayerFader::SetTarget(int layer, float duration) {
  if (!Mathf::Approximately(duration, 0.0f)) {
    rate_ = 1.0f / duration;
    // Asking again for the same layer changes only the rate, so repeated calls do not restart a
    // finished fade.
    if (targetLayer_ != layer) {
      targetLayer_ = layer;
      fading_ = true;
    }
    return;
  }
  engine::Animator* a = animator_.get();
  if (a && groups_)
    for (const auto& g : *groups_) g->SetWeight(*a, g->Matches(layer) ? 1.0f : 0.0f);
  targetLayer_ = layer;
  fading_ = false;
}

void AnimatorLayerFader::Update() {
  if (!fading_) return;
  engine::Animator* a = animator_.get();
  // Cleared first and set again by any group still short of its end, so the fade stops itself once
  // all have arrived.
  fading_ = false;
  if (!a || !groups_) return;  // the animator is gone: nothing left to fade
  float step = engine::Time::deltaTime() * rate_;
  for (const auto& g : *groups_) {
    float w = g->GetWeight(*a);
    if (g->Matches(targetLayer_)) {
      if (w < 1.0f) {
        if (w + step >= 1.0f) {
          g->SetWeight(*a, 1.0f);
        } else {
          g->SetWeight(*a, w + step);
          fading_ = true;
        }
      }
    } else if (w > 0.0f) {
      if (w - step <= 0.0f) {
        g->SetWeight(*a, 0.0f);
      } else {
        g->SetWeight(*a, w - step);
        fading_ = true;
      }
    }
  }
}

void AnimatorLayerBlend4::Set(float a, float b) {
  if (std::isnan(a)) a = 0.0f;
  if (std::isnan(b)) b = 0.0f;
  a = Mathf::Clamp(a, -1.0f, 1.0f);
  b = Mathf::Clamp01(b);
  if (a == lastA_ && b == lastB_) return;
  engine::Animator& an = *animator_;
  // With a = -0.5 and b = 0.4, rest is 0.5: negative gets 0.5, positive 0, secondary 0.2 and
  // neutral 0.3.
  float rest = 1.0f - std::fabs(a);
  an.SetLayerWeight(negative_, Mathf::Clamp01(-a));
  an.SetLayerWeight(positive_, Mathf::Clamp01(a));
  an.SetLayerWeight(secondary_, b * rest);
  an.SetLayerWeight(neutral_, rest * (1.0f - b));
  lastA_ = a;
  lastB_ = b;
}

}  // namespace kestrel
