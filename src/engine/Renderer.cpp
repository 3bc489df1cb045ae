/*
 * Holds a renderer's materials, property blocks and visibility test, plus the bounds and line
 * positions of particular renderers. Shared materials are handed out as they are; asking for
 * material() or materials() swaps a private copy into the slot, and the renderer destroys those
 * copies in OnDestroy. Visibility builds on bounds(), which carries the box from LocalBounds into
 * world space.
 */
#include "engine/Renderer.h"

#include <algorithm>
#include <string>

#include "engine/Camera.h"
#include "engine/CullingGroup.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace kestrel::engine {

// A clone shares the materials but not the ownership of instances.
Renderer::Renderer(const Renderer& other)
    : Component(other),
      sortingLayerName(other.sortingLayerName),
      sortingOrder(other.sortingOrder),
      lightmapIndex(other.lightmapIndex),
      lightmapScaleOffset(other.lightmapScaleOffset),
      reflectionProbeUsage(other.reflectionProbeUsage),
      lightProbeUsage(other.lightProbeUsage),
      shadowCastingMode(other.shadowCastingMode),
      receiveShadows(other.receiveShadows),
      enabled_(other.enabled_),
      materials_(other.materials_),
      block_(other.block_),
      slotBlocks_(other.slotBlocks_) {}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block, int materialIndex) {
  if (materialIndex < 0) return;
  // An empty block erases the entry, so HasPropertyBlock is true only for slots with something
  // set. The index is not compared with the number of materials.
  if (block.isEmpty()) {
    slotBlocks_.erase(materialIndex);
  } else {
    slotBlocks_[materialIndex] = block;
  }
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out, int materialIndex) const {
  const auto it = slotBlocks_.find(materialIndex);
  // `out` is overwritten even when the slot has no block, so nothing from an earlier use is left
  // in it.
  out = it == slotBlocks_.end() ? MaterialPropertyBlock{} : it->second;
}

bool Renderer::HasPropertyBlock(int materialIndex) const { return slotBlocks_.count(materialIndex) != 0; }

Ref<Material> Renderer::sharedMaterial() const { return materials_.empty() ? Ref<Material>() : materials_.front(); }

void Renderer::SetSharedMaterial(Ref<Material> m) {
  if (materials_.empty()) {
    materials_.push_back(m);
  } else {
    materials_.front() = m;
  }
}

// Copies made earlier stay in ownInstances_ after their slots are replaced, and live until
// OnDestroy.
void Renderer::SetSharedMaterials(std::vector<Ref<Material>> ms) { materials_ = std::move(ms); }

// Gives the slot's private copy, making it on first use; an index past the end or an empty slot
// gives null. A material used in two slots gets a copy for each.
Ref<Material> Renderer::InstanceAt(size_t index) {
  if (index >= materials_.size()) return nullptr;
  Ref<Material>& slot = materials_[index];
  if (!slot) return nullptr;
  // A slot that already holds one of this renderer's copies is returned unchanged, so repeated
  // calls do not pile up materials. A cloned renderer starts with an empty list and therefore
  // makes its own copy, even of the original's instance.
  if (std::find(ownInstances_.begin(), ownInstances_.end(), slot) != ownInstances_.end()) return slot;
  Ref<Material> copy = Material::Create(slot);
  copy->SetName(slot->name() + " (Instance)");
  ownInstances_.push_back(copy);
  // `slot` is a reference into materials_, so this is what makes sharedMaterial() return the copy
  // from now on.
  slot = copy;
  return copy;
}

Ref<Material> Renderer::material() { return InstanceAt(0); }

std::vector<Ref<Material>> Renderer::materials() {
  std::vector<Ref<Material>> out;
  out.reserve(materials_.size());
  for (size_t i = 0; i < materials_.size(); ++i) out.push_back(InstanceAt(i));
  return out;
}

Bounds Renderer::bounds() const {
  Ref<Transform> t = transform();
  Bounds local;
  // Without local bounds the result is a box of no size at the object's position.
  if (!LocalBounds(local)) return Bounds(t ? t->position() : Vector3{}, Vector3{});
  if (!t) return local;
  const Matrix4x4 m = t->localToWorldMatrix();
  const Vector3 mn = local.min(), mx = local.max();
  // Starts from a real corner, since a default box could draw in a point that is not part of the
  // object.
  Bounds world(m.MultiplyPoint3x4(mn), Vector3{});
  // All eight corners are needed because a rotation can make any of them the outermost. Bits 0, 1
  // and 2 choose the maximum on x, y and z: corner 5 is max x, min y, max z.
  for (int corner = 1; corner < 8; ++corner) {
    world.Encapsulate(m.MultiplyPoint3x4(
        {(corner & 1) ? mx.x : mn.x, (corner & 2) ? mx.y : mn.y, (corner & 4) ? mx.z : mn.z}));
  }
  return world;
}

bool MeshRenderer::LocalBounds(Bounds& out) const {
  Ref<GameObject> go = gameObject();
  Ref<MeshFilter> filter = go ? go->GetComponent<MeshFilter>() : nullptr;
  const Mesh* mesh = filter ? filter->sharedMesh.get() : nullptr;
  if (!mesh) return false;
  out = mesh->bounds();
  return true;
}

void Renderer::OnDestroy() {
  // Only the copies made by InstanceAt are destroyed; shared materials may be in use elsewhere.
  for (auto& m : ownInstances_) Object::Destroy(m);
  ownInstances_.clear();
}

void LineRenderer::SetPosition(int index, Vector3 position) {
  if (index < 0 || index >= positionCount()) {
    Debug::LogError("LineRenderer.SetPosition: index " + std::to_string(index) + " is outside the " +
                    std::to_string(positionCount()) + " positions.");
    return;
  }
  positions_[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
  // Unlike SetPosition, a bad index is not logged here and reads as the zero vector.
  if (index < 0 || index >= positionCount()) return {};
  return positions_[static_cast<size_t>(index)];
}

bool Renderer::isVisible() const {
  GameObject* o = gameObject().get();
  // The cheap tests come first, so a disabled, culled or inactive renderer never computes its
  // bounds.
  if (!enabled_ || culled_ || !o || !o->activeInHierarchy()) return false;
  const std::vector<Camera*> cameras = Camera::allCameras();
  // With no camera there is nothing to cull against (a headless scene): it counts as seen.
  if (cameras.empty()) return true;
  // Computed once for all cameras; being inside a single camera's frustum is enough.
  const Bounds box = bounds();
  return std::any_of(cameras.begin(), cameras.end(),
                     [&box](Camera* c) { return CullingGroup::InFrustum(CullingGroup::FrustumOf(*c), box); });
}

}  // namespace kestrel::engine
