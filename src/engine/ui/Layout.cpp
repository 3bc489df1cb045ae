/*
 * Reads the sizes an object's elements report, applies them through fitters, and runs the layout
 * passes. Marking puts a rect into one static queue shared by the whole rebuilder; nothing is
 * sized until RebuildMarked or ForceRebuildLayoutImmediate is called. Either one walks the tree
 * below the rect, gathers its layout controllers and runs them axis by axis. A fitter among them
 * asks LayoutUtility for its own object's size and writes it to the rect.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <limits>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"

namespace kestrel::engine {

float LayoutUtility::GetLayoutProperty(const Ref<RectTransform>& rect, float (ILayoutElement::*property)() const,
                                       float fallback) {
  if (!rect) return 0;
  float value = fallback;
  int best = std::numeric_limits<int>::min();
  for (Component* c : rect->gameObject()->CollectComponents(&GameObject::IsA<ILayoutElement>)) {
    auto* behaviour = dynamic_cast<Behaviour*>(c);
    // A component that is not a Behaviour has no enabled state to test, so it takes part.
    if (behaviour && !behaviour->isActiveAndEnabled()) continue;
    const auto* element = dynamic_cast<const ILayoutElement*>(c);
    const float v = (element->*property)();
    if (v < 0) continue;
    const int priority = element->layoutPriority();
    // A text that prefers 70 at priority 0 loses to a LayoutElement that says 50 at priority 1.
    // Had the latter said -1, it would have been skipped above and 70 would stand, whatever the
    // component order.
    if (priority > best) {
      best = priority;
      value = v;
    } else if (priority == best && v > value) {
      value = v;
    }
  }
  return value;
}

float LayoutUtility::GetMinSize(const Ref<RectTransform>& rect, Axis axis) {
  return GetLayoutProperty(rect, axis == Axis::Horizontal ? &ILayoutElement::minWidth : &ILayoutElement::minHeight, 0);
}

float LayoutUtility::GetPreferredSize(const Ref<RectTransform>& rect, Axis axis) {
  const float preferred = GetLayoutProperty(
      rect, axis == Axis::Horizontal ? &ILayoutElement::preferredWidth : &ILayoutElement::preferredHeight, 0);
  // The two values may come from different elements: a minimum of 60 and a preferred size of 40
  // give 60.
  return std::max(GetMinSize(rect, axis), preferred);
}

float LayoutUtility::GetFlexibleSize(const Ref<RectTransform>& rect, Axis axis) {
  return GetLayoutProperty(
      rect, axis == Axis::Horizontal ? &ILayoutElement::flexibleWidth : &ILayoutElement::flexibleHeight, 0);
}

namespace {
void FitAxis(ContentSizeFitter& fitter, ContentSizeFitter::FitMode mode, RectTransform::Axis axis) {
  // An unconstrained axis keeps the size it has; it is not reset.
  if (mode == ContentSizeFitter::FitMode::Unconstrained || !fitter.isActiveAndEnabled()) return;
  auto rect = RectTransform::Of(&fitter);
  const float size = mode == ContentSizeFitter::FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis)
                                                                  : LayoutUtility::GetPreferredSize(rect, axis);
  rect->SetSizeWithCurrentAnchors(axis, size);
}
}  // namespace

void ContentSizeFitter::Fit() {
  SetLayoutHorizontal();
  SetLayoutVertical();
}

void ContentSizeFitter::SetLayoutHorizontal() { FitAxis(*this, horizontalFit, RectTransform::Axis::Horizontal); }

void ContentSizeFitter::SetLayoutVertical() { FitAxis(*this, verticalFit, RectTransform::Axis::Vertical); }

namespace {
struct RebuildState {
  std::vector<Ref<RectTransform>> queue;
  int marks = 0;
};
// Created on first use and then kept, so marks made from different places end up in the same queue
// and count.
RebuildState& State() {
  static RebuildState state;
  return state;
}

void CollectControllers(Transform& t, std::vector<Ref<Component>>& out) {
  // An object's own controllers come before those of its children, so within one round a parent is
  // handled first.
  for (Component* c : t.gameObject()->CollectComponents(&GameObject::IsA<ILayoutController>)) out.emplace_back(c);
  for (auto& child : t.children()) CollectControllers(*child, out);
}

// Every horizontal axis first, then every vertical one: a vertical size may
// depend on a width set in the first round.
void FitTree(Transform& t) {
  std::vector<Ref<Component>> controllers;
  CollectControllers(t, controllers);
  for (auto& c : controllers) {
    // The list is gathered before either round, so a controller added meanwhile waits for another
    // pass. The cast gives null for an empty reference, which is then skipped.
    if (auto* lc = dynamic_cast<ILayoutController*>(c.get())) lc->SetLayoutHorizontal();
  }
  for (auto& c : controllers) {
    if (auto* lc = dynamic_cast<ILayoutController*>(c.get())) lc->SetLayoutVertical();
  }
}
}  // namespace

void LayoutRebuilder::MarkLayoutForRebuild(const Ref<RectTransform>& rect) {
  if (!rect) return;
  auto& s = State();
  ++s.marks;
  // A rect is queued once, at the place of its first mark, however often it is marked.
  if (!IsMarked(rect.get())) s.queue.push_back(rect);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(const Ref<RectTransform>& rect) {
  if (!rect) return;
  FitTree(*rect->transform());
  auto& q = State().queue;
  // Erased after the rebuild, so a mark the controllers put on this same rect meanwhile is dropped
  // too. Descendants with a mark of their own stay queued.
  q.erase(std::remove_if(q.begin(), q.end(), [&](const Ref<RectTransform>& r) { return r.get() == rect.get(); }),
          q.end());
}

int LayoutRebuilder::markCount() { return State().marks; }

bool LayoutRebuilder::IsMarked(const RectTransform* rect) {
  const auto& q = State().queue;
  return rect && std::any_of(q.begin(), q.end(), [&](const Ref<RectTransform>& r) { return r.get() == rect; });
}

void LayoutRebuilder::RebuildMarked() {
  // The queue is moved out first, so a controller may mark rects during the pass without
  // disturbing this loop; those marks wait for the next call.
  auto queue = std::move(State().queue);
  State().queue.clear();
  for (auto& rect : queue) {
    // A rect may have been destroyed since it was marked.
    if (rect) FitTree(*rect->transform());
  }
}

void LayoutRebuilder::Reset() { State() = RebuildState(); }

}  // namespace kestrel::engine
