/*
 * Places textured decals, keeps them in one bounded list per material and turns those lists into
 * draw calls or baked meshes. Both kinds of placement run through one routine that takes or makes
 * an object, poses it, stores its entry and sets the static dirty flag. The drawer sees that flag
 * in its update, records its command buffer again, from the renderers or from data the manager
 * collects, and clears the flag. The baker reads the same lists, but only when asked to bake.
 * Placements are refused until the manager's Start has counted the prefabs and materials.
 */
#include "render/scenery/Decals.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/Log.h"
#include "engine/LayerMask.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/ShaderArrays.h"
#include "engine/SystemInfo.h"
#include "engine/Transform.h"
#include "render/culling/VisibilityProbe.h"
#include "render/quality/QualityManager.h"

namespace kestrel::util {

using engine::Ref;
using engine::Vector3;
using engine::Vector4;

// Carries the arguments of both public placements into one routine; the uniform call has already
// spread its single scale over three axes.
struct DecalManager::Placement {
  int material = 0;
  int prefab = 0;
  int frame = 0;
  Vector3 position;
  Vector3 scale;
  Vector3 normal;
  float roll = 0;
  // The uniform placement reuses the shared block; the scaled one takes a new block per call.
  bool sharedBlock = false;
};

namespace {

Vector3 Scaled(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// A material past the end of the list, or with a negative entry, gets 0, which refuses placements:
// with {5, -2}, materials 0, 1 and 2 get 5, 0 and 0. The index itself must not be negative, as
// only the upper end is tested.
int CapacityOf(const std::vector<int>& capacities, int material) {
  return material < static_cast<int>(capacities.size()) ? std::max(0, capacities[material]) : 0;
}

}  // namespace

void DecalManager::Start() {
  materialCount_ = static_cast<int>(materials.size());
  prefabCount_ = static_cast<int>(prefabs.size());
  // Read once and kept, because it decides both how an object is obtained and how it is retired;
  // the two must agree for the same decal.
  pooled_ = render::VisibilityProbe::Level >= 4;
  sharedBlock_.Clear();
  counts_.assign(materialCount_, 0);
  cursors_.assign(materialCount_, 0);
  matrixLists_.assign(materialCount_, {});
  matrixArrays_.assign(materialCount_, {});
  entries_.assign(materialCount_, {});
  atlasVectors_.assign(materialCount_, {});
  blocks_.assign(materialCount_, {});
  pools_.assign(materialCount_, {});
  for (int i = 0; i < materialCount_; ++i) {
    const int c = CapacityOf(capacities, i);
    entries_[i].reserve(std::max(c, kInstanceLimit));
    // Above the instance limit the drawer splits a material into several calls, so the arrays hold every decal.
    matrixArrays_[i].assign(std::max(c, kInstanceLimit), engine::Matrix4x4::identity());
    matrixLists_[i].reserve(c);
    // One cell per possible decal. Collecting writes by index and never grows this vector, hence
    // the bounds test there.
    atlasVectors_[i].assign(c, Vector4{});
    // Without pooling, objects are instantiated at placement instead. With it, the material gets
    // as many copies of the first prefab as its capacity, so a list that is still filling can find
    // an unused one.
    if (!pooled_ || prefabs.empty() || !prefabs[0]) continue;
    for (int k = 0; k < c; ++k) {
      Ref<engine::GameObject> o = engine::Object::Instantiate(prefabs[0]);
      if (!o) continue;
      Ref<engine::Transform> t = o->transform();
      t->SetPosition(Vector3{});
      t->SetEulerAngles(Vector3{});
      t->SetForward(Vector3::up());
      t->SetPosition(kParking);
      t->SetParent(transform(), true);
      pools_[i].push_back(o);
    }
  }
}

// The cell size gives the grid, and frames run along a row before moving to the next. With cells
// of 0.25 by 0.5 there are 4 columns and 2 rows: frame 6 is column 2, row 1, so the result is
// (0.25, 0.5, 0.5, 0.5). A size of zero or less gives no columns or rows, and the frame is then
// not wrapped.
Vector4 DecalManager::AtlasCell(const engine::Material* material, int frame) {
  if (!material) return Vector4{};
  const engine::Color cell = material->GetColor(kAtlasCellProperty);
  const float cw = cell.r, ch = cell.g;
  const int cols = cw > 0 ? static_cast<int>(1.0f / cw) : 0;
  const int rows = ch > 0 ? static_cast<int>(1.0f / ch) : 0;
  int n = frame;
  // C++ remainders keep the sign of the dividend, so the count is added before the second modulo:
  // with 8 cells, frame 9 becomes 1 and frame -1 becomes 7.
  if (cols * rows != 0) n = ((frame % (cols * rows)) + cols * rows) % (cols * rows);
  const int column = cols != 0 ? n % cols : 0;
  const int row = cols != 0 ? n / cols : 0;
  return Vector4{cw, ch, cw * column, ch * row};
}

// Callers index the per-material vectors unchecked after this, so they must stop on false.
bool DecalManager::ValidMaterial(int material, const char* what) const {
  if (material >= 0 && material < materialCount_) return true;
  Log::Error(std::string("DecalManager: ") + what + " with material " + std::to_string(material) + " of " +
             std::to_string(materialCount_));
  return false;
}

// No free list is kept: an object is free when no entry of this material holds it. Dropping an
// entry is therefore what returns its object to the pool, and each search costs up to pool size
// times list size.
Ref<engine::GameObject> DecalManager::FreePoolObject(int material) const {
  const auto& list = entries_[material];
  for (const Ref<engine::GameObject>& o : pools_[material]) {
    if (!o) continue;
    const bool used = std::any_of(list.begin(), list.end(), [&](const DecalEntry& e) { return e.object == o; });
    if (!used) return o;
  }
  return nullptr;
}

void DecalManager::Retire(const Ref<engine::GameObject>& object) {
  if (!object) return;
  // A parked object stays alive far below the scene, so that a later placement can move it back.
  if (pooled_) object->transform()->SetPosition(kParking);
  else engine::Object::DestroyImmediate(object);
}

bool DecalManager::PlaceDecal(int material, int prefabIndex, int frame, Vector3 position, float scale, Vector3 normal,
                              float roll) {
  return Place({material, prefabIndex, frame, position, Vector3{scale, scale, scale}, normal, roll, true});
}

bool DecalManager::PlaceDecalScaled(int material, int prefabIndex, int frame, Vector3 position, Vector3 scale,
                                    Vector3 normal, float roll) {
  return Place({material, prefabIndex, frame, position, scale, normal, roll, false});
}

bool DecalManager::Place(const Placement& p) {
  if (prefabCount_ == 0 || !ValidMaterial(p.material, "placement")) return false;
  // A prefab index out of range falls back to the first prefab, whereas a bad material refuses the
  // placement.
  const int prefab = p.prefab >= 0 && p.prefab < prefabCount_ ? p.prefab : 0;
  auto& list = entries_[p.material];
  const int capacity = CapacityOf(capacities, p.material);
  if (capacity == 0) return false;
  int& cursor = cursors_[p.material];
  // Removals can leave the list shorter than the cursor, which then restarts at 0 to remain a
  // valid index.
  if (cursor >= static_cast<int>(list.size())) cursor = 0;
  // Entries are appended until the list is full, then replaced at the cursor. With capacity 3 and
  // no removals, the fourth placement takes slot 0, the fifth slot 1 and the seventh slot 0 again.
  const bool full = static_cast<int>(list.size()) >= capacity;

  Ref<engine::GameObject> object;
  Vector3 sourceScale{1, 1, 1};
  bool made = false;
  if (pooled_) {
    // Full: the replaced decal's object; filling: a pool object no live decal holds.
    object = full ? list[cursor].object : FreePoolObject(p.material);
    // The scale comes from the prefab, not the pooled object, whose own scale was overwritten by
    // its last placement; multiplying that again would compound from use to use. Pooled objects
    // are all copies of prefab 0, so the chosen prefab contributes nothing but this scale.
    if (prefabs[prefab]) sourceScale = prefabs[prefab]->transform()->localScale();
  } else if (prefabs[prefab]) {
    object = engine::Object::Instantiate(prefabs[prefab]);
    made = true;
    if (object) sourceScale = object->transform()->localScale();
  }
  if (!object) return false;

  Ref<engine::Transform> t = object->transform();
  t->SetParent(transform(), true);
  t->SetPosition(p.position);
  t->SetEulerAngles(Vector3{});
  t->SetLocalScale(Scaled(sourceScale, p.scale));
  t->SetForward(p.normal);
  // Facing the normal sets the angles; x and y are read back and kept while z becomes the roll.
  // Setting the direction after this step would lose the roll.
  const Vector3 e = t->eulerAngles();
  t->SetEulerAngles(Vector3{e.x, e.y, p.roll});
  object->SetLayer(gameObject()->layer());
  object->SetTag(kDecalTag);

  Ref<engine::Renderer> renderer = object->GetComponent<engine::Renderer>();
  if (!renderer) {
    // An object instantiated for this call has no entry yet, so nothing else would remove it.
    if (made) engine::Object::DestroyImmediate(object);
    return false;
  }
  renderer->shadowCastingMode = engine::ShadowCastingMode::kOff;
  renderer->reflectionProbeUsage = engine::ProbeUsage::kOff;
  renderer->SetSharedMaterial(materials[p.material]);

  const Vector4 atlas = AtlasCell(materials[p.material].get(), p.frame);
  // The renderer's block is read, changed in one property and written back. This happens just for
  // instancing materials; the entry stores the cell in either case, for the collected draw.
  if (Ref<engine::Material> shared = renderer->sharedMaterial(); shared && shared->enableInstancing) {
    engine::MaterialPropertyBlock fresh;
    engine::MaterialPropertyBlock& block = p.sharedBlock ? sharedBlock_ : fresh;
    renderer->GetPropertyBlock(block);
    block.SetVector(kAtlasRectProperty, atlas);
    renderer->SetPropertyBlock(block);
  }

  DecalEntry entry{object, atlas, renderer, 0};
  if (!full) {
    list.push_back(std::move(entry));
  } else {
    // Without pooling the replaced decal has its own object, which must go before its entry is
    // overwritten. With pooling the new decal has taken over that same object.
    if (!pooled_ && list[cursor].object != object) engine::Object::DestroyImmediate(list[cursor].object);
    list[cursor] = std::move(entry);
    cursor = (cursor + 1) % capacity;
  }
  decalsDirty = true;
  return true;
}

void DecalManager::RemoveDecal(int material, const DecalEntry& entry) {
  if (!ValidMaterial(material, "removal")) return;
  auto& list = entries_[material];
  // The match compares object, renderer, flag and atlas cell, and the first equal entry is
  // removed. An entry that is not found changes nothing and causes no redraw.
  auto it = std::find(list.begin(), list.end(), entry);
  if (it == list.end()) return;
  // Copied out first, because erasing ends the iterator's validity. The caller's entry may itself
  // be a reference into this list, so it is not read after the erase either.
  Ref<engine::GameObject> object = it->object;
  list.erase(it);
  Retire(object);
  decalsDirty = true;
}

void DecalManager::ClearMaterial(int material) {
  if (!ValidMaterial(material, "clear")) return;
  for (const DecalEntry& e : entries_[material]) Retire(e.object);
  entries_[material].clear();
  cursors_[material] = 0;
  decalsDirty = true;
}

Ref<engine::Mesh> DecalManager::CollectInstances() { return Collect(false); }
Ref<engine::Mesh> DecalManager::CollectInstancesToLists() { return Collect(true); }

// Rebuilds the counts, matrices and atlas cells from the entries. Lists are cleared and appended
// to, while arrays are overwritten in place, so array slots from the count onward may hold
// matrices of earlier decals and must not be drawn.
Ref<engine::Mesh> DecalManager::Collect(bool toLists) {
  for (int i = 0; i < materialCount_; ++i) {
    const auto& list = entries_[i];
    counts_[i] = 0;
    if (toLists) matrixLists_[i].clear();
    if (list.empty() || !list.front().object) continue;
    auto& atlas = atlasVectors_[i];
    int k = 0;
    // Destroyed decals are left out, so the live ones are packed from index 0 and counted.
    for (const DecalEntry& e : list) {
      if (!e.object) continue;
      const engine::Matrix4x4 m = e.object->transform()->localToWorldMatrix();
      if (toLists) matrixLists_[i].push_back(m);
      else if (k < static_cast<int>(matrixArrays_[i].size())) matrixArrays_[i][k] = m;
      if (k < static_cast<int>(atlas.size())) atlas[k] = e.atlas;
      ++k;
    }
    counts_[i] = k;
    if (k > 0) engine::ShaderArrays::SetVectorArray(blocks_[i], kAtlasRectProperty, atlas);
  }
  return quadMesh;
}

// ---- DecalDrawer ----

namespace {
// A function-local static is built on first use, so a source can be set during static
// initialisation of another file.
std::function<DecalDrawer::Cameras()>& CameraSource() {
  static std::function<DecalDrawer::Cameras()> source;
  return source;
}
}  // namespace

void DecalDrawer::SetCameraSource(std::function<Cameras()> source) { CameraSource() = std::move(source); }

// May be called repeatedly: the source is asked only while there is no main camera, and the buffer
// is created and attached only once.
void DecalDrawer::Init() {
  if (!mainCamera && CameraSource()) {
    Cameras c = CameraSource()();
    mainCamera = c.main;
    battleCamera = c.battle;
  }
  if (mainCamera && !buffer_) {
    buffer_ = std::make_shared<engine::CommandBuffer>();
    buffer_->name = kBufferName;
    mainCamera->AddCommandBuffer(kEvent, buffer_);
    // Remembered separately because the public camera reference can be reassigned, while the
    // buffer must be removed from the camera that received it.
    attached_ = mainCamera;
    block_.Clear();
  }
  manager_ = GetComponent<DecalManager>();
}

void DecalDrawer::Update() {
  if (!mainCamera || !battleCamera) Init();
  // The recorded commands remain in the buffer between changes, so frames without a changed decal
  // set need no work here.
  if (!mainCamera || !battleCamera || !buffer_ || !manager_ || !DecalManager::decalsDirty) return;
  // Leaving before the flag is cleared keeps the change pending until the option reaches 3.
  if (render::QualityManager::GetInstance().GetQualityOption() < 3) return;
  buffer_->Clear();
  const int layer = engine::LayerMask::NameToLayer(DecalManager::kDecalLayer);
  // A mask has one bit per layer: layer 9 is tested with 512. The test for a negative index comes
  // first because shifting by it is undefined. When the camera already draws this layer, the
  // buffer stays empty so that decals are not drawn twice.
  const bool cameraDrawsDecals = layer >= 0 && (mainCamera->cullingMask() & (1 << layer)) != 0;
  if (!cameraDrawsDecals) {
    if (DecalManager::drawMode == 1) DrawPerRenderer();
    else if (DecalManager::drawMode == 2) manager_->pooled() ? DrawInstanced() : DrawInstancedFromLists();
  }
  DecalManager::decalsDirty = false;
}

void DecalDrawer::DrawPerRenderer() {
  if (!buffer_ || !manager_) return;
  for (int i = 0; i < manager_->GetMaterialCount(); ++i) {
    for (const DecalEntry& e : manager_->entries(i)) {
      if (!e.object || !e.renderer) continue;
      Ref<engine::MeshFilter> filter = e.object->GetComponent<engine::MeshFilter>();
      if (!filter) continue;
      // One block serves the whole loop and is refilled from each renderer before its draw.
      e.renderer->GetPropertyBlock(block_);
      buffer_->DrawMesh(filter->sharedMesh, e.object->transform()->localToWorldMatrix(), e.renderer->sharedMaterial(),
                        0, 0, &block_);
    }
  }
}

void DecalDrawer::DrawInstanced() { DrawCollected(false); }
void DecalDrawer::DrawInstancedFromLists() { DrawCollected(true); }

void DecalDrawer::DrawCollected(bool fromLists) {
  if (!engine::SystemInfo::supportsInstancing() || !manager_ || !buffer_) return;
  // Collecting must come first, as the counts, matrices and cells read below are its results.
  Ref<engine::Mesh> mesh = fromLists ? manager_->CollectInstancesToLists() : manager_->CollectInstances();
  const int atlasId = engine::Shader::PropertyToID(DecalManager::kAtlasRectProperty);
  for (int i = 0; i < manager_->GetMaterialCount(); ++i) {
    const int count = manager_->count(i);
    if (count < 1) continue;
    const auto& matrices = fromLists ? manager_->matrixList(i) : manager_->matrixArray(i);
    const auto& atlas = manager_->atlasVectors(i);
    const Ref<engine::Material> material = manager_->materials[i];
    // An instanced call takes at most the instance limit; larger materials take several.
    for (int start = 0; start < count; start += DecalManager::kInstanceLimit) {
      const int n = std::min(DecalManager::kInstanceLimit, count - start);
      // With 250 decals the calls start at 0, 100 and 200 and take 100, 100 and 50. Cells are
      // passed only if the whole range lies inside the atlas vector, since the call reads n of
      // them.
      const bool haveAtlas = start + n <= static_cast<int>(atlas.size());
      buffer_->DrawMeshInstanced(mesh, 0, material, 0, matrices.data() + start, n, &manager_->block(i), atlasId,
                                 haveAtlas ? atlas.data() + start : nullptr);
    }
  }
}

void DecalDrawer::OnDestroy() {
  if (attached_ && buffer_) attached_->RemoveCommandBuffer(kEvent, buffer_);
  attached_ = nullptr;
  buffer_.reset();
}

// ---- DecalMeshBaker ----

void DecalMeshBaker::Start() {
  manager_ = GetComponent<DecalManager>();
  children_.clear();
  if (!manager_) return;
  for (const Ref<engine::Material>& m : manager_->materials) {
    // A null material still gets a child, so child indices keep matching material indices.
    Ref<engine::GameObject> child = engine::GameObject::Create(std::string(kChildPrefix) + (m ? m->name() : ""));
    child->AddComponent<engine::MeshFilter>();
    Ref<engine::MeshRenderer> renderer = child->AddComponent<engine::MeshRenderer>();
    renderer->shadowCastingMode = engine::ShadowCastingMode::kOff;
    renderer->reflectionProbeUsage = engine::ProbeUsage::kOff;
    // The child renderer only stores the material; the draw methods below submit the mesh
    // themselves.
    renderer->SetEnabled(false);
    child->SetLayer(gameObject()->layer());
    Ref<engine::Transform> t = child->transform();
    t->SetParent(transform(), false);
    t->SetLocalPosition(Vector3{});
    t->SetLocalRotation(engine::Quaternion::identity());
    t->SetLocalScale(Vector3{1, 1, 1});
    children_.push_back(child);
  }
}

void DecalMeshBaker::Bake(int materialCount, const std::vector<Ref<engine::Material>>& materials) {
  if (!manager_) return;
  // The smallest of the three counts keeps the index inside both the manager's lists and the
  // children.
  const int n = std::min({materialCount, manager_->GetMaterialCount(), static_cast<int>(children_.size())});
  for (int i = 0; i < n; ++i) {
    if (!children_[i]) continue;
    std::vector<engine::CombineInstance> parts;
    for (const DecalEntry& e : manager_->entries(i)) {
      if (!e.object) continue;
      Ref<engine::MeshFilter> f = e.object->GetComponent<engine::MeshFilter>();
      if (f && f->sharedMesh) parts.push_back({f->sharedMesh, 0, e.object->transform()->localToWorldMatrix()});
    }
    Ref<engine::MeshFilter> filter = children_[i]->GetComponent<engine::MeshFilter>();
    filter->sharedMesh = nullptr;
    Ref<engine::Mesh> mesh = engine::Mesh::Create(std::string(kChildPrefix) + std::to_string(i));
    engine::CombineMeshes(*mesh, parts, true, true);
    filter->sharedMesh = mesh;
    // A material list shorter than the bake leaves the remaining children with the material they
    // had.
    if (i < static_cast<int>(materials.size()))
      children_[i]->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(materials[i]);
  }
}

namespace {
// Each baked child with a mesh and a renderer.
template <class F>
void ForEachBaked(const std::vector<Ref<engine::GameObject>>& children, F draw) {
  // Children not yet baked have no mesh and are skipped.
  for (const Ref<engine::GameObject>& child : children) {
    if (!child) continue;
    Ref<engine::MeshFilter> f = child->GetComponent<engine::MeshFilter>();
    Ref<engine::MeshRenderer> r = child->GetComponent<engine::MeshRenderer>();
    if (f && f->sharedMesh && r) draw(f->sharedMesh, child->transform()->localToWorldMatrix(), r->sharedMaterial());
  }
}
}  // namespace

// Adds to the caller's buffer without clearing it, so repeated calls accumulate draws.
void DecalMeshBaker::DrawToCommandBuffer(engine::CommandBuffer& buffer) const {
  ForEachBaked(children_, [&](const auto& mesh, const auto& matrix, const auto& material) {
    buffer.DrawMesh(mesh, matrix, material);
  });
}

void DecalMeshBaker::DrawDirect() const {
  ForEachBaked(children_, [](const auto& mesh, const auto& matrix, const auto& material) {
    engine::Graphics::DrawMesh(mesh, matrix, material, 0);
  });
}

}  // namespace kestrel::util
