/*
 * Fits root overlay canvases to the screen and works out what the groups above a component allow.
 * The three group queries share one upward walk, which hands each enabled group to a callback and
 * ends when the callback returns false or a group ignores its parents. Making a canvas also bumps
 * a process-wide count that caches compare to notice a new one.
 */
#include "engine/ui/Canvas.h"

#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/CanvasUpdate.h"

namespace kestrel::engine {
namespace {

// Not lowered on destruction: an equal count means none was made since, not that none is gone.
uint64_t gCanvasesMade = 0;

// Walks the enabled groups from the object upwards until one ignores its parents.
template <class F>
void ForEachGroup(const Component* c, F&& f) {
  if (!IsAlive(c)) return;
  for (Ref<Transform> t = c->transform(); t; t = t->parent()) {
    bool stop = false;
    for (const Ref<CanvasGroup>& g : t->gameObject()->GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      if (!f(*g)) return;
      // Acted on after the inner loop, so the other groups on this same object still count and
      // just the parents are cut off.
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) return;
  }
}

}  // namespace

Canvas::MadeMark::MadeMark() { ++gCanvasesMade; }
// Clone copy-constructs the canvas and so this mark; without it clones would go uncounted.
Canvas::MadeMark::MadeMark(const MadeMark&) { ++gCanvasesMade; }
uint64_t Canvas::MadeCount() { return gCanvasesMade; }

Ref<Canvas> Canvas::Of(const Component* c) {
  return IsAlive(c) ? c->GetComponentInParent<Canvas>(true) : Ref<Canvas>();
}

void Canvas::ForceUpdateCanvases() { CanvasUpdateRegistry::PerformUpdate(); }

bool Canvas::FitToScreen() {
  if (renderMode != RenderMode::ScreenSpaceOverlay || !transform() || transform()->parent()) return false;
  const Vector2 size{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  Ref<RectTransform> rect = RectTransform::Of(this);
  if (rect->sizeDelta() == size && rect->anchoredPosition() == size * 0.5f && rect->pivot() == Vector2{0.5f, 0.5f})
    return false;
  // Centred pivot and a position of half the size: at 800 by 600 the centre is (400, 300) and the
  // lower-left corner (0, 0).
  rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rect->SetPivot({0.5f, 0.5f});
  rect->SetSizeDelta(size);
  rect->SetAnchoredPosition(size * 0.5f);
  return true;
}

void CanvasGroup::SetAlpha(float a) { alpha_ = Mathf::Clamp01(a); }

float CanvasGroup::EffectiveAlpha(const Component* c) {
  float alpha = 1.0f;
  ForEachGroup(c, [&](const CanvasGroup& g) {
    alpha *= g.alpha();
    // Keeps climbing, so nested groups of 0.5 and 0.5 give 0.25.
    return true;
  });
  return alpha;
}

bool CanvasGroup::AllowsInteraction(const Component* c) {
  bool ok = true;
  ForEachGroup(c, [&](const CanvasGroup& g) {
    ok = g.interactable;
    // The first refusal ends the walk, so a permissive group higher up can't overwrite it.
    return ok;
  });
  return ok;
}

bool CanvasGroup::AllowsRaycasts(const Component* c) {
  bool ok = true;
  ForEachGroup(c, [&](const CanvasGroup& g) {
    ok = g.blocksRaycasts;
    return ok;
  });
  return ok;
}

}  // namespace kestrel::engine
