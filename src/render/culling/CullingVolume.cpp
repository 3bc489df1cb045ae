/*
 * Hides and shows a group of renderers from one shared time stamp. Collect sorts the renderers
 * below the object into those the volume switches itself and those that carry their own ray
 * culling. OnRaySeen stamps the frame and shows a hidden group at once, while Update compares the
 * stamp with the current frame and hides the group when it is too old.
 */
#include "render/culling/CullingVolume.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "render/culling/RayCulledRenderer.h"
#include "render/culling/VisibilityProbe.h"

namespace kestrel::render {

using engine::Ref;

std::unique_ptr<engine::Component> CullingVolume::Clone() const {
  auto copy = std::make_unique<CullingVolume>();
  copy->holdFrames = holdFrames;
  copy->forcedVisible_ = forcedVisible_;
  return copy;
}

void CullingVolume::Collect() {
  if (!Enabled) return;
  renderers_.clear();
  linked_.clear();
  culledRenderers_.clear();
  auto* list = VisibilityProbe::LinkedRenderers();
  for (const Ref<engine::Renderer>& r : GetComponentsInChildren<engine::Renderer>(true)) {
    // Left out of renderers_, so hiding the volume does not switch this renderer off directly.
    if (Ref<RayCulledRenderer> culled = r->GetComponent<RayCulledRenderer>()) {
      culledRenderers_.push_back(culled);
      continue;
    }
    renderers_.push_back(r);
    // An existing link is reused, so collecting again does not stack a second component.
    Ref<VolumeLinkedRenderer> linked = r->GetComponent<VolumeLinkedRenderer>();
    if (!linked) linked = r->gameObject()->AddComponent<VolumeLinkedRenderer>();
    linked_.push_back(linked);
    if (list) list->push_back(linked);
    linked->Init();
    ++VisibilityProbe::GetTally().volumeRenderers;
  }
  // Counts as a sighting, so the hold time starts anew after a collect.
  seenFrame_ = engine::Time::frameCount();
}

void CullingVolume::SetRenderersEnabled(bool on) {
  for (const Ref<engine::Renderer>& r : renderers_) {
    if (r) r->SetEnabled(on);
  }
}

void CullingVolume::OnRaySeen() {
  ++VisibilityProbe::GetTally().volumeSightings;
  seenFrame_ = engine::Time::frameCount();
  seenPosition_ = transform()->position();
  if (culled_) {
    culled_ = false;
    SetRenderersEnabled(true);
  }
  for (const Ref<VolumeLinkedRenderer>& l : linked_) {
    if (l) ++l->seenCounter;
  }
  for (const Ref<RayCulledRenderer>& c : culledRenderers_) {
    if (c) c->Show(false);
  }
}

void CullingVolume::SetOverlap(bool value) {
  overlap_ = value;
  // Clearing the flag leaves the layers as they are.
  if (!value) return;
  for (const Ref<RayCulledRenderer>& c : culledRenderers_) {
    if (c) c->SetLayerVisible(true);
  }
}

void CullingVolume::Update() {
  if (VisibilityProbe::CullingDisabled || forcedVisible_) {
    if (culled_) {
      culled_ = false;
      SetRenderersEnabled(true);
    }
    return;
  }
  // With holdFrames 30 and a sighting at frame 100, frame 130 still shows the group and 131 hides
  // it.
  if (!culled_ && engine::Time::frameCount() - seenFrame_ > holdFrames) {
    culled_ = true;
    ++VisibilityProbe::GetTally().volumeHides;
    SetRenderersEnabled(false);
  }
}

}  // namespace kestrel::render
