#include "engine/ui/Layout.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"

namespace kestrel::engine {

void ContentSizeFitter::Fit() {
  if (!isActiveAndEnabled()) return;
  auto text = gameObject()->GetComponent<Text>();
  if (!text) return;
  auto rect = RectTransform::Of(this);
  if (horizontalFit != FitMode::Unconstrained) {
    rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, text->preferredWidth());
  }
  if (verticalFit != FitMode::Unconstrained) {
    rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, text->preferredHeight());
  }
}

namespace {
struct RebuildState {
  std::vector<Ref<RectTransform>> queue;
  int marks = 0;
};
RebuildState& State() {
  static RebuildState state;
  return state;
}

void FitTree(Transform& t) {
  for (auto& fitter : t.gameObject()->GetComponents<ContentSizeFitter>()) fitter->Fit();
  for (auto& child : t.children()) FitTree(*child);
}
}  // namespace

void LayoutRebuilder::MarkLayoutForRebuild(const Ref<RectTransform>& rect) {
  if (!rect) return;
  auto& s = State();
  ++s.marks;
  if (!IsMarked(rect.get())) s.queue.push_back(rect);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(const Ref<RectTransform>& rect) {
  if (!rect) return;
  FitTree(*rect->transform());
  auto& q = State().queue;
  q.erase(std::remove_if(q.begin(), q.end(), [&](const Ref<RectTransform>& r) { return r.get() == rect.get(); }),
          q.end());
}

int LayoutRebuilder::markCount() { return State().marks; }

bool LayoutRebuilder::IsMarked(const RectTransform* rect) {
  const auto& q = State().queue;
  return rect && std::any_of(q.begin(), q.end(), [&](const Ref<RectTransform>& r) { return r.get() == rect; });
}

void LayoutRebuilder::RebuildMarked() {
  auto queue = std::move(State().queue);
  State().queue.clear();
  for (auto& rect : queue) {
    if (rect) FitTree(*rect->transform());
  }
}

void LayoutRebuilder::Reset() { State() = RebuildState(); }

}  // namespace kestrel::engine
