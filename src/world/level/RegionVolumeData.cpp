/*
 * Turns a plate prefab into the two boxes of a slot. The prefab's root position shifts both, its
 * parts give the plate's size, and kind picks the layout; another kind leaves the centres and
 * sizes as constructed.
 */
#include "world/level/RegionVolumeData.h"

#include <algorithm>

#include "engine/Mesh.h"
#include "engine/Transform.h"
#include "render/props/RegionVolumePlateView.h"

namespace kestrel::world {

using engine::Vector3;

RegionVolumeGeometry::RegionVolumeGeometry(const RegionVolumeData& data) {
  engine::Ref<render::RegionVolumePlateView> view =
      data.viewPrefab ? data.viewPrefab->GetComponent<render::RegionVolumePlateView>() : nullptr;
  const Vector3 t = data.viewPrefab ? data.viewPrefab->transform()->localPosition() : Vector3();
  const bool upright = data.kind == 0 || data.kind == 1;
  const bool flat = data.kind == 2;
  if (!upright && !flat) return;
  if (view) {
    for (const engine::Ref<engine::MeshFilter>& part : view->parts) {
      const engine::Ref<engine::Mesh> mesh = part ? part->sharedMesh : nullptr;
      const Vector3 size = mesh ? mesh->bounds().size() : Vector3();
      // Widths take the maximum and heights add up: parts of 1.2 x 0.5 and 1.0 x 0.7 give 1.2 x
      // 1.2. A part without a mesh adds nothing.
      blockingSize = Vector3(std::max(blockingSize.x, size.x), blockingSize.y + size.y, RegionVolumeData::kPlateThickness);
      if (upright) triggerSize = Vector3(std::max(triggerSize.x, size.x), 0.5f, 1.0f);
    }
  }
  if (upright) {
    blockingCentre = t + Vector3(0, blockingSize.y / 2, 0);
    // The trigger ends at z -0.025, where the 0.05 thick blocking box begins, so the two touch
    // without overlapping.
    triggerCentre = t + Vector3(0, triggerSize.y / 2, -0.025f - triggerSize.z / 2);
  } else {
    blockingCentre = t + Vector3(0, 0, blockingSize.z / 2);
    triggerSize = Vector3(blockingSize.x, blockingSize.y, 0.5f);
    triggerCentre = t + Vector3(0, 0, -triggerSize.z / 2);
  }
}

const RegionVolumeGeometry& RegionVolumeData::GetGeometry() const {
  if (!geometry_) geometry_ = std::make_unique<RegionVolumeGeometry>(*this);
  return *geometry_;
}

}  // namespace kestrel::world
