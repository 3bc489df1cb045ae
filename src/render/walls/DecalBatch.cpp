/*
 * Builds and draws the hole and crack decals of a wall. BuildBatches prepares the shared shader
 * and quads on first need, then turns the wall's settings into material entries, one batch per
 * kind. Each batch numbers its entries as sub-meshes, and SetUp uses those numbers to order the
 * materials on a new child object. ApplyMesh then turns the current instances into the child's
 * mesh, and has no effect before SetUp. A batch owns its material copies, buffers, child and mesh
 * until Dispose, while the shader and quads live in one static state.
 */
#include "render/walls/DecalBatch.h"

#include <span>

#include "core/Log.h"
#include "engine/Application.h"
#include "engine/LightmapSettings.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "render/mesh/MeshBuildBuffers.h"
#include "render/walls/GeometryData.h"
#include "render/walls/WallAsset.h"
#include "session/AssetProvider.h"

namespace kestrel::render {

using engine::Material;
using engine::Ref;

namespace {

// The quads double as the sign that the state is prepared: BuildBatches runs EnsureDecalShader
// when either is null.
struct DecalShaderState {
  Ref<engine::Shader> shader;
  Ref<Material> source;
  Ref<engine::GameObject> prefab;
  Ref<engine::Mesh> quads[2];
};

DecalShaderState& State() {
  static DecalShaderState state;
  return state;
}

/// The unit quad with its corner colours laid out as the instances write them.
Ref<engine::Mesh> MakeQuad(const char* name, uint8_t alpha, const std::array<int, 6>& pattern) {
  Ref<engine::Mesh> mesh = engine::Mesh::Create(name);
  mesh->SetVertices({{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}});
  const float a = alpha / 255.0f;
  // Red and green repeat the corner position shifted by 0.5, so the corner at (0.5, -0.5) gets (1,
  // 0). Alpha is the same on all four corners and tells the quads apart: 0 on the front one, 1 on
  // the back one.
  mesh->SetColors({{0, 0, 0, a}, {0, 1, 0, a}, {1, 1, 0, a}, {1, 0, 0, a}});
  mesh->SetTriangles(std::vector<int>(pattern.begin(), pattern.end()));
  return mesh;
}

/// The main entry of a kind and, with both faces, its back: a back of its own goes first (it is
/// numbered last, so the front is sub-mesh 0); a main material serves both faces otherwise.
std::vector<SubMeshInstance> Entries(Ref<Material> front, Ref<Material> back, bool bothFaces, bool keepEmptyMain) {
  std::vector<SubMeshInstance> list;
  SubMeshInstance main{static_cast<uint32_t>(kFrontSide), 1, 0, front};
  if (bothFaces) {
    // The source pointers are compared before any copying, since two copies of one material would
    // no longer be equal. A back equal to the front falls through to the shared entry below.
    if (back && (back.get() != front.get() || !main.HasMaterial())) {
      list.push_back({static_cast<uint32_t>(kBackSide), 1, 0, GeometryDataUtil::MakeDecalMaterial(back)});
    } else if (main.HasMaterial()) {
      // One entry covers two slots: the front code in the low byte and the back code in the next.
      // Two separate entries end up with the same packing once the constructor has joined them.
      main.codes = static_cast<uint32_t>(kFrontSide) | (static_cast<uint32_t>(kBackSide) << 8);
      main.slotCount = 2;
    }
  }
  // The entry gets its own copy, so the keywords and stencil values set later do not reach the
  // source material or other walls.
  if (main.HasMaterial()) main.material = GeometryDataUtil::MakeDecalMaterial(main.material);
  // An empty main entry stays in the list for holes but takes no sub-mesh number and no slot.
  if (main.HasMaterial() || keepEmptyMain) list.push_back(main);
  return list;
}

/// The shared material of a crack prefab's renderer; none without a renderer and a mesh filter.
Ref<Material> PrefabMaterial(const Ref<engine::GameObject>& prefab) {
  if (!prefab) return {};
  Ref<engine::Renderer> renderer = prefab->GetComponent<engine::Renderer>();
  if (!renderer || !prefab->GetComponent<engine::MeshFilter>()) return {};
  return renderer->sharedMaterial();
}

}  // namespace

// ---- the decal shader ----

void GeometryDataUtil::EnsureDecalShader() {
  DecalShaderState& s = State();
  s.quads[0] = MakeQuad(kFrontQuadName, 0, kFrontQuadIndices);
  s.quads[1] = MakeQuad(kBackQuadName, 255, kBackQuadIndices);
  // Outside play mode the asset provider is not used; the shader comes by name alone.
  if (!engine::Application::isPlaying()) {
    s.shader = engine::Shader::Find(kShaderName);
    return;
  }
  s.prefab = session::AssetProvider::GetInstance().Load<engine::GameObject>(kPrefabPath);
  Ref<engine::Renderer> renderer = s.prefab ? s.prefab->GetComponent<engine::Renderer>() : nullptr;
  s.source = renderer ? renderer->sharedMaterial() : nullptr;
  s.shader = s.source ? s.source->shader() : nullptr;
  if (!s.shader) {
    Log::Error(std::string("wall decals: no decal material at ") + kPrefabPath + "; the shader is looked up by name");
    s.shader = engine::Shader::Find(kShaderName);
  }
}

Ref<Material> GeometryDataUtil::MakeDecalMaterial(const Ref<Material>& source) {
  Ref<Material> material = Material::Create(source);
  // The shader must already be in the state, which is why BuildBatches prepares it before making
  // any entries.
  if (material) material->SetShader(State().shader);
  return material;
}

Ref<engine::Mesh> GeometryDataUtil::GetQuad(bool back) { return State().quads[back ? 1 : 0]; }

void GeometryDataUtil::Reset() {
  DecalShaderState& s = State();
  // The meshes are destroyed while the state still refers to them; the assignment below drops
  // those references.
  for (Ref<engine::Mesh>& q : s.quads) {
    if (q) engine::Object::DestroyImmediate(q.get());
    q = nullptr;
  }
  s = DecalShaderState{};
}

std::vector<std::unique_ptr<DecalBatch>> GeometryDataUtil::BuildBatches(const WallAsset& asset,
                                                                        const WallDecalSettings* settings) {
  std::vector<std::unique_ptr<DecalBatch>> batches;
  if (!settings) return batches;
  if (!State().quads[0] || !State().quads[1]) EnsureDecalShader();
  // Bit 2 asks for both faces: flags 3 include it, flags 1 do not, and then a back material is
  // ignored.
  const bool bothFaces = (asset.decalFlags & 2) != 0;
  if (settings->holeMaterial || settings->backHoleMaterial) {
    batches.push_back(std::make_unique<DecalBatch>(
        Entries(settings->holeMaterial, settings->backHoleMaterial, bothFaces, true), DecalBatch::kHoles));
  }
  // The prefab alone decides whether a crack batch is made. One without a renderer or mesh filter
  // yields no material, and the batch then has no sub-meshes.
  if (settings->crackPrefab || settings->backCrackPrefab) {
    batches.push_back(std::make_unique<DecalBatch>(Entries(PrefabMaterial(settings->crackPrefab),
                                                           PrefabMaterial(settings->backCrackPrefab), bothFaces, false),
                                                   DecalBatch::kCracks));
  }
  return batches;
}

// ---- the batch ----

const DecalBatch::Properties& DecalBatch::Ids() {
  using engine::Shader;
  // The order must match the fields of Properties. They are all ints, so a swapped pair would
  // still compile and send values to the wrong shader property.
  static const Properties ids{Shader::PropertyToID("_WallLightmapRect"),
                              Shader::PropertyToID("_WallInvSize"),
                              Shader::PropertyToID("_WallCornerA"),
                              Shader::PropertyToID("_WallCornerB"),
                              Shader::PropertyToID("_WallFlip"),
                              Shader::PropertyToID("_WallLightmap"),
                              Shader::PropertyToID("_WallLightmapST"),
                              Shader::PropertyToID("_WallWorldToLocal"),
                              Shader::PropertyToID("_DecalSize"),
                              Shader::PropertyToID("_StencilRef"),
                              Shader::PropertyToID("_DepthOffset"),
                              Shader::PropertyToID("_StencilComp"),
                              Shader::PropertyToID("_SrcBlend"),
                              Shader::PropertyToID("_DstBlend"),
                              Shader::PropertyToID("_ZWrite")};
  return ids;
}

DecalBatch::DecalBatch(std::vector<SubMeshInstance> materials, int kind)
    : materials_(std::move(materials)), kind_(kind) {
  uint32_t codes = 0;
  int slots = 0, submeshes = 0;
  // Going backwards gives the front, which is last in the list, number 0. For a back and a front
  // entry, the front takes sub-mesh 0 and byte 0 of codes, then the back takes sub-mesh 1 and byte
  // 1.
  for (size_t i = materials_.size(); i-- > 0;) {
    SubMeshInstance& entry = materials_[i];
    if (!entry.HasMaterial()) continue;
    entry.submeshIndex = submeshes++;
    codes |= entry.codes << (8 * (slots % 4));
    slots += entry.slotCount;
  }
  instances_ = InstanceID::Create(kCapacity);
  instances_.marker = kDecalMarker;
  meshData_ = MeshData::Create(kCapacity);
  meshData_.marker = kDecalMarker;
  meshData_.codes = codes;
  meshData_.slotCount = slots;
  meshData_.submeshCount = submeshes;
}

DecalBatch::~DecalBatch() { Dispose(); }

// Can be called again: the block is cleared and the old child destroyed before new ones are filled
// in, while the materials and the mesh are kept.
void DecalBatch::SetUp(const GeometryData& wall, engine::Renderer* wallRenderer) {
  const Properties& id = Ids();
  lightmapped_ = 0;
  wallBounds_ = wall.wallBounds;
  block_.Clear();
  block_.SetMatrix(id.worldToLocal, wall.worldToLocal);
  // A negative index means the wall has no baked lightmap; the block then carries only the matrix.
  if (wallRenderer && wallRenderer->lightmapIndex >= 0) {
    const auto& maps = engine::LightmapSettings::lightmaps();
    const size_t index = static_cast<size_t>(wallRenderer->lightmapIndex);
    lightmapped_ = 1;
    block_.SetVector(id.lightmapRect, wall.lightmapRect);
    block_.SetFloat(id.flip, wall.flipped ? 1.0f : 0.0f);
    block_.SetVector(id.inverseSize, wall.inverseSize);
    block_.SetVector(id.cornerA, wall.cornerA);
    block_.SetVector(id.cornerB, wall.cornerB);
    if (index < maps.size()) {
      block_.SetTexture(id.lightmap, maps[index].lightmapColor);
    } else {
      // The batch still counts as lightmapped here, and the other lightmap values are set; only
      // the texture is left out.
      Log::Error("wall decals: the wall's lightmap " + std::to_string(index) + " is not loaded");
    }
    block_.SetVector(id.lightmapScaleOffset, wallRenderer->lightmapScaleOffset);
  }

  if (child_) engine::Object::DestroyImmediate(child_.get());
  child_ = engine::GameObject::Create(std::to_string(kind_));
  child_->SetLayer(wall.layer);
  if (wallRenderer) child_->transform()->SetParent(wallRenderer->transform(), true);
  // Parenting with true keeps the child's world pose, which leaves it offset from the wall.
  // Resetting the local pose afterwards puts it exactly on the wall's transform. Without a wall
  // renderer the child stays unparented at the origin.
  child_->transform()->SetLocalPosition({});
  child_->transform()->SetLocalRotation(engine::Quaternion::identity());
  child_->transform()->SetLocalScale({1, 1, 1});
  filter_ = child_->AddComponent<engine::MeshFilter>();
  renderer_ = child_->AddComponent<engine::MeshRenderer>();

  std::vector<Ref<Material>> array(static_cast<size_t>(meshData_.submeshCount));
  for (size_t i = materials_.size(); i-- > 0;) {
    SubMeshInstance& entry = materials_[i];
    if (!entry.HasMaterial()) continue;
    Material& m = *entry.material;
    // Sorted by sub-mesh number, not list position, so each material meets its own triangles. A
    // list of back then front becomes front, back. Only entries with a material were numbered, so
    // no place stays empty.
    array[static_cast<size_t>(entry.submeshIndex)] = entry.material;
    m.enableInstancing = true;
    if (kind_ == kCracks) {
      m.EnableKeyword(kCrackKeyword);
      m.SetFloat(id.depthOffset, 0.5f);
      m.SetFloat(id.depthWrite, 1);
      m.SetFloat(id.stencilComparison, kCompareAlways);
      m.SetFloat(id.sourceBlend, kBlendOne);
      m.SetFloat(id.destinationBlend, kBlendZero);
    } else {
      m.DisableKeyword(kCrackKeyword);
      m.SetFloat(id.depthOffset, -4);
      m.SetFloat(id.depthWrite, 0);
      // Each wall can have its own reference, and the equal comparison confines the holes to
      // pixels holding that value.
      m.SetFloat(id.stencilReference, static_cast<float>(wall.stencilReference));
      m.SetFloat(id.stencilComparison, kCompareEqual);
      m.SetFloat(id.sourceBlend, kBlendSourceAlpha);
      m.SetFloat(id.destinationBlend, kBlendOneMinusSourceAlpha);
    }
    if (lightmapped_) m.EnableKeyword(kLightmapKeyword);
  }
  renderer_->SetSharedMaterials(std::move(array));
  renderer_->reflectionProbeUsage = engine::ProbeUsage::kOff;
  renderer_->lightProbeUsage = engine::ProbeUsage::kOff;
  renderer_->shadowCastingMode = engine::ShadowCastingMode::kOff;
  renderer_->receiveShadows = false;
  for (size_t i = materials_.size(); i-- > 0;) {
    // The block is set per sub-mesh, so front and back receive the same wall data.
    if (materials_[i].HasMaterial()) renderer_->SetPropertyBlock(block_, materials_[i].submeshIndex);
  }
}

void DecalBatch::ApplyMesh() {
  if (!filter_) return;
  // Without instances the filter loses its mesh, but mesh_ is kept and filled again when decals
  // return.
  if (GetCount() == 0) {
    filter_->sharedMesh = nullptr;
    return;
  }
  if (meshData_.marker == kDecalMarker) {
    if (!mesh_) mesh_ = engine::Mesh::Create(kMeshName);
    meshData_.ApplyToMesh(*mesh_, wallBounds_);
  }
  filter_->sharedMesh = mesh_;
}

void DecalBatch::ClearMesh() {
  if (filter_) filter_->sharedMesh = nullptr;
}

void DecalBatch::Dispose() {
  // The destructor calls this too, so an explicit Dispose earlier must leave nothing to free
  // twice.
  if (disposed_) return;
  disposed_ = true;
  // The child goes first because its renderer and filter still use the materials and mesh freed
  // below. Clearing filter_ also turns a later ApplyMesh or ClearMesh into a no-op.
  if (child_) engine::Object::DestroyImmediate(child_.get());
  child_ = nullptr;
  filter_ = nullptr;
  renderer_ = nullptr;
  instances_.Dispose();
  // The copies are destroyed explicitly before the list that holds them is emptied.
  for (size_t i = materials_.size(); i-- > 0;) materials_[i].DestroyMaterial();
  materials_.clear();
  meshData_.Dispose();
  block_.Clear();
  if (mesh_) engine::Object::Destroy(mesh_.get());
  mesh_ = nullptr;
}

}  // namespace kestrel::render
