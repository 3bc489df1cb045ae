/*
 * Switches a group between its parts' own renderers and one combined mesh. Two flags, shown and
 * individual, decide together which renderers are on, and SetShown and SetIndividual act only when
 * their flag changes. Evaluate sums the live parts' costs, picks the mode and, for the combined
 * mesh, rebuilds its indices from those parts.
 */
#include "app/boot/RendererGroup.h"

#include "engine/Player.h"
#include "render/mesh/MeshBuildBuffers.h"
#include "util/VisibilityCullingManager.h"

namespace kestrel::app {


template <class F>
void RendererGroup::ForLiveParts(F&& f) {
  for (Part& part : parts) {
    // A destroyed or switched-off part adds no cost and no triangles, and its renderer is left as
    // it is.
    if (!part.gameObject || !part.gameObject->activeSelf()) continue;
    f(part);
  }
}

namespace {
void SetPartRenderer(const RendererGroup::Part& part, bool on) {
  if (auto renderer = part.gameObject->GetComponent<engine::Renderer>()) renderer->SetEnabled(on);
}
}  // namespace

void RendererGroup::Start() {
  // The combined mesh has to exist before SetIndividual(false), which turns its renderer on. The
  // individual flag starts as true, so that call is a real change.
  CreateCombined();
  SetIndividual(false);
  SetShown(true);
  // The culling entry on the group's object shows and hides it with the camera's view, and a group
  // coming into view weighs its live parts again (some may have gone while it was out of view).
  if (auto entry = GetComponent<util::VisibilityCullingEntry>()) {
    // The listener may be called after the group is gone; this reference then tests false and the
    // call ends.
    engine::Ref<RendererGroup> self(this);
    entry->VisibilityChanged.AddListener([self](int32_t, bool visible, bool changed) {
      if (!self) return;
      if (changed) self->SetShown(visible);
      if (visible) self->Evaluate();
    });
  }
}

void RendererGroup::OnDestroy() {
  if (combined_) combined_->Release();
}

std::unique_ptr<engine::Component> RendererGroup::Clone() const {
  auto copy = std::unique_ptr<RendererGroup>(new RendererGroup());
  copy->meshKey = meshKey;
  copy->meshSource = meshSource;
  copy->parts = parts;
  copy->shown_ = shown_;
  copy->individual_ = individual_;
  return copy;  // the combined mesh is the copy's own, made on its start
}

void RendererGroup::CreateCombined() {
  combined_ = std::make_shared<render::CombinedMeshHolder>();
  combined_->Init(GetInstanceID(), GetComponent<engine::MeshFilter>(), GetComponent<engine::MeshRenderer>(), meshKey,
                  render::CombinedMeshData::From(meshSource));
}

void RendererGroup::SetIndividual(bool on) {
  if (on == individual_) return;
  individual_ = on;
  // A hidden group changes mode with both kinds of renderer off; SetShown later turns on the kind
  // in use.
  ForLiveParts([&](Part& part) { SetPartRenderer(part, on && shown_); });
  if (combined_ && combined_->IsReady()) combined_->GetRenderer()->SetEnabled(!on && shown_);
}

void RendererGroup::SetShown(bool on) {
  if (on == shown_) return;
  shown_ = on;
  if (individual_) {
    ForLiveParts([&](Part& part) { SetPartRenderer(part, on); });
  } else if (combined_ && combined_->IsReady()) {
    combined_->GetRenderer()->SetEnabled(on);
  }
}

void RendererGroup::Evaluate() {
  if (parts.empty()) return;
  // The build buffers are static and shared, so index ranges left from earlier use would end up in
  // this group's mesh.
  render::MeshBuildBuffers::Clear();
  const std::vector<int>* triangles = combined_ ? combined_->GetSourceTriangles() : nullptr;
  int sum = 0;
  ForLiveParts([&](Part& part) {
    sum += part.cost;
    if (triangles) render::MeshBuildBuffers::AddIndexRange(*triangles, part.a, part.b);
  });
  // The threshold itself still counts as cheap: with 90, costs of 40 and 50 give individual
  // renderers, 40 and 51 the combined mesh. The ranges gathered above are dropped in the first
  // case.
  if (sum <= costThreshold) {
    render::MeshBuildBuffers::Clear();
    SetIndividual(true);
    return;
  }
  SetIndividual(false);
  if (!combined_) return;  // evaluated before its start
  combined_->ApplyBuiltIndices();
  combined_->Apply();
}

void RendererGroup::ToggleForceIndividual() {
  forceIndividual = !forceIndividual;
  // Without a player there are no groups to switch, but the flag stays flipped.
  if (!engine::Player::HasCurrent()) return;
  for (auto& group : engine::Player::Current().FindObjectsOfType<RendererGroup>(true)) {
    if (group) group->SetIndividual(forceIndividual);
  }
}

}  // namespace kestrel::app
