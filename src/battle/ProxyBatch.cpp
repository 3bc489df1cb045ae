/*
 * Turns a scene object into a batch that shows extra mesh instances and an overlay quad. The
 * factory gathers the object's mesh, material and bounds, resets a batch that is already there,
 * then calls Init, which obtains the quad and its id, before handing over the data. AddInstance
 * and RemoveInstance keep the instance map and end by updating the quad, which is turned on only
 * while the map has entries. The id from Init also sets the numbers given to the batch's tag and
 * its instances, so Init has to run before instances are added.
 */
#include "battle/ProxyBatch.h"

#include "battle/BattleManager.h"
#include "core/Log.h"
#include "engine/Material.h"
#include "engine/Transform.h"
#include "render/walls/DecalBuffers.h"

namespace kestrel::battle {

using engine::Ref;

// ---- SortingTag ----

void SortingTag::Awake() { renderer_ = GetComponent<engine::MeshRenderer>(); }

void SortingTag::Set(std::string layer, int order) {
  sortingLayerName = std::move(layer);
  sortingOrder = order;
  Apply();
}

// Looks the renderer up again when none is held, so Set also works before Awake or when the
// renderer was added later. Without one the values stay in the fields until the next Apply.
void SortingTag::Apply() {
  if (!renderer_) renderer_ = GetComponent<engine::MeshRenderer>();
  if (engine::MeshRenderer* r = renderer_.get()) {
    r->sortingLayerName = sortingLayerName;
    r->sortingOrder = sortingOrder;
  }
}

std::unique_ptr<engine::Component> SortingTag::Clone() const {
  return std::unique_ptr<engine::Component>(new SortingTag(*this));
}

std::unique_ptr<engine::Component> OverlayIdTag::Clone() const {
  return std::unique_ptr<engine::Component>(new OverlayIdTag(*this));
}

// ---- OverlayQuadManager ----

OverlayQuadManager::OverlayQuadManager() { root_ = engine::GameObject::Create(""); }

int OverlayQuadManager::CreateQuad(Ref<engine::MeshRenderer>& quadRenderer) {
  // The root is made again if it no longer exists, so quads can still be created after it was
  // destroyed.
  if (!root_) root_ = engine::GameObject::Create("");
  Ref<engine::GameObject> quad = engine::GameObject::Create(kQuadName);
  quad->transform()->SetParent(root_->transform(), true);
  quad->transform()->SetLocalPosition({});

  Ref<engine::Mesh> mesh = engine::Mesh::Create(kQuadName);
  mesh->SetVertices({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}});
  mesh->SetTriangles(std::vector<int>(render::kBackQuadIndices.begin(), render::kBackQuadIndices.end()));
  quad->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;

  quadRenderer = quad->AddComponent<engine::MeshRenderer>();
  quadRenderer->SetSharedMaterial(engine::Material::Create(engine::Shader::Find(kQuadShader)));
  if (Ref<engine::Material> own = quadRenderer->material()) own->hideFlags = engine::HideFlags::kHideAndDontSave;
  quadRenderer->allowOcclusionWhenDynamic = false;

  const int id = nextId_;
  quad->AddComponent<OverlayIdTag>()->Set(kProxyLayer, id);
  // Ids advance by three because each batch uses three numbers in a row: with id 30 the quad has
  // 30, the batch's own tag 31 and its instances' sorting order 32, and the next quad starts at
  // 33. A smaller step would make neighbouring batches share numbers.
  nextId_ += 3;
  return id;
}

// ---- ProxyBatch ----

void ProxyBatch::Init() {
  transform_ = transform();
  meshFilter_ = GetComponent<engine::MeshFilter>();
  renderer_ = GetComponent<engine::MeshRenderer>();
  if (engine::MeshRenderer* r = renderer_.get()) {
    r->SetEnabled(true);
    r->shadowCastingMode = engine::ShadowCastingMode::kOff;
  }
  secondFlag_ = false;
  quadNumber_ = OverlayQuadManager::GetInstance().CreateQuad(quadRenderer_);
  // The quad starts hidden since a batch may have no instances yet; UpdateOverlay or ShowOverlay
  // turns it on later.
  if (quadRenderer_) quadRenderer_->SetEnabled(false);
  // A batch prepared again keeps one tag, with its new id.
  Ref<OverlayIdTag> tag = GetComponent<OverlayIdTag>();
  if (!tag) tag = gameObject()->AddComponent<OverlayIdTag>();
  tag->Set(kProxyLayer, quadNumber_ + 1);
}

void ProxyBatch::Reset() {
  // The items are shared with whoever added them, so the flag tells those holders that the batch
  // has let go.
  for (auto& [id, item] : instances_) {
    if (item) item->attached = false;
  }
  shown_ = false;
  data_.mesh = nullptr;
  data_.material = nullptr;
  data_.firstUserValue = 0;
  data_.secondUserValue = 0;
  quadRenderer_ = nullptr;
}

int ProxyBatch::AddInstance(const std::shared_ptr<ProxyItem>& item) {
  if (!item) {
    Log::Error("ProxyBatch: no item to add");
    return -1;
  }
  // Ids count up and are not handed out again after a removal, so an old id cannot reach a newer
  // instance. The item is listed before its object is looked for: when none can be made, the
  // caller still gets an id that RemoveInstance accepts.
  const int id = nextInstanceId_++;
  item->id = id;
  instances_[id] = item;

  BattleManager* manager = BattleManager::GetInstance();
  // Waiting objects are used up first and the prefab is instantiated only when there is none.
  // Without a manager both sources are skipped.
  Ref<engine::GameObject> object = manager ? manager->proxyInstances.Pop() : nullptr;
  if (!object && manager && manager->proxyInstancePrefab) object = engine::Object::Instantiate(manager->proxyInstancePrefab);
  if (!object) {
    Log::ErrorFormat("ProxyBatch: no instance object for instance {0} (no battle manager or prefab)", id);
    UpdateOverlay();
    return id;
  }
  object->SetActive(true);
  Ref<engine::Transform> t = object->transform();
  const engine::Matrix4x4& m = item->data.matrix;
  t->SetRotation(m.rotation());
  t->SetLocalScale(m.lossyScale());
  // The fourth column of the matrix holds the translation: (4, 0, 7, 1) places the instance at (4,
  // 0, 7).
  const engine::Vector4 p = m.GetColumn(3);
  t->SetPosition({p.x, p.y, p.z});

  // A waiting object or a prefab may lack these components, so each is looked up first and added
  // only when missing; adding without looking would double them on reuse.
  Ref<engine::MeshFilter> filter = object->GetComponent<engine::MeshFilter>();
  if (!filter) filter = object->AddComponent<engine::MeshFilter>();
  filter->sharedMesh = item->data.mesh;
  Ref<engine::MeshRenderer> renderer = object->GetComponent<engine::MeshRenderer>();
  if (!renderer) renderer = object->AddComponent<engine::MeshRenderer>();
  renderer->SetMaterial(item->data.material);
  // Kept on the item because RemoveInstance has only the item through which to turn the renderer
  // off.
  item->renderer = renderer;
  Ref<SortingTag> tag = object->GetComponent<SortingTag>();
  if (!tag) tag = object->AddComponent<SortingTag>();
  tag->Set(kProxyLayer, quadNumber_ + 2);
  // Parented last and with the world pose kept, so the batch's own position, rotation and scale do
  // not shift the placement taken from the item's matrix.
  t->SetParent(transform_ ? transform_ : transform(), true);
  UpdateOverlay();
  return id;
}

// An unknown id throws, unlike the logged refusal of a null item in AddInstance, so removing the
// same id twice raises ProxyBatchException. Taking out the last instance also hides the quad.
void ProxyBatch::RemoveInstance(int id) {
  auto it = instances_.find(id);
  if (it == instances_.end()) throw ProxyBatchException("ProxyBatch: no instance " + std::to_string(id));
  if (const std::shared_ptr<ProxyItem>& item = it->second) {
    if (engine::MeshRenderer* r = item->renderer.get()) r->SetEnabled(false);
    item->attached = false;
  }
  instances_.erase(it);
  UpdateOverlay();
}

void ProxyBatch::UpdateOverlay() {
  engine::MeshRenderer* quad = quadRenderer_.get();
  if (!quad) return;
  // With instances present but the batch's renderer missing or disabled, the quad is left as it
  // was, neither shown nor hidden.
  if (instances_.empty()) quad->SetEnabled(false);
  else if (renderer_ && renderer_->enabled()) quad->SetEnabled(true);
}

// Unlike UpdateOverlay this does not ask whether the batch's renderer is enabled; having an
// instance is enough.
void ProxyBatch::ShowOverlay() {
  if (engine::MeshRenderer* quad = quadRenderer_.get(); quad && !instances_.empty()) quad->SetEnabled(true);
}

void ProxyBatch::HideOverlay() {
  if (engine::MeshRenderer* quad = quadRenderer_.get()) quad->SetEnabled(false);
}

// Reads the mesh from the scene object again, which is needed after its filter was given another
// one, as CombineWith does to its base: the copy in data_ does not follow by itself. Without an
// object or filter the mesh becomes null.
void ProxyBatch::RefreshSourceMesh() {
  engine::GameObject* object = data_.sceneObject.get();
  Ref<engine::MeshFilter> filter = object ? object->GetComponent<engine::MeshFilter>() : nullptr;
  data_.mesh = filter ? filter->sharedMesh : nullptr;
}

void ProxyBatch::CombineWith(const Ref<engine::GameObject>& base, const Ref<engine::GameObject>& added) {
  if (!base || !added) {
    Log::Error("ProxyBatch: CombineWith needs both objects");
    return;
  }
  Ref<engine::MeshFilter> baseFilter = base->GetComponent<engine::MeshFilter>();
  Ref<engine::MeshFilter> addedFilter = added->GetComponent<engine::MeshFilter>();
  if (!baseFilter || !addedFilter) {
    Log::Error("ProxyBatch: CombineWith needs a mesh filter on both objects");
    return;
  }
  // Both meshes are brought into the base's local space, as the result is drawn with the base's
  // transform. With an unrotated, unscaled base at x = 10 and added object at x = 12, the added
  // vertices move by 2 along x, while the base's own matrix comes out as the identity, apart from
  // rounding.
  const engine::Matrix4x4 toBase = base->transform()->worldToLocalMatrix();
  combine_[0] = {baseFilter->sharedMesh, 0, toBase * base->transform()->localToWorldMatrix()};
  combine_[1] = {addedFilter->sharedMesh, 0, toBase * added->transform()->localToWorldMatrix()};
  Ref<engine::Mesh> mesh = engine::Mesh::Create(base->name());
  // Together the meshes may pass what 16-bit indices hold; the combined mesh must not wrap them.
  const int vertices = (combine_[0].mesh ? combine_[0].mesh->vertexCount() : 0) +
                       (combine_[1].mesh ? combine_[1].mesh->vertexCount() : 0);
  // The format has to be chosen before CombineMeshes writes the indices. Meshes of 40000 and 30000
  // vertices each fit 16 bits alone, but their 70000 together do not.
  if (vertices > engine::Mesh::kMaxIndex16) mesh->SetIndexFormat(engine::IndexFormat::UInt32);
  engine::CombineMeshes(*mesh, std::vector<engine::CombineInstance>(combine_.begin(), combine_.end()), true, true);
  // Only the base's filter changes; the added object keeps its own mesh and stays in the scene, so
  // hiding it is up to the caller.
  baseFilter->sharedMesh = mesh;
  // The array is a member and outlives the call, so its references are dropped here; otherwise the
  // batch would hold both source meshes until the next combine.
  combine_[0].mesh = combine_[1].mesh = nullptr;
}

// ---- ProxyBatchFactory ----

Ref<ProxyBatch> ProxyBatchFactory::Create(int index, int32_t userValue, const Ref<engine::GameObject>& object,
                                          int64_t firstUserValue, int64_t secondUserValue,
                                          ProxyBatch::UserData userData) {
  if (!object) {
    Log::Error("ProxyBatchFactory: no scene object");
    return nullptr;
  }
  Ref<engine::MeshFilter> filter = object->GetComponent<engine::MeshFilter>();
  Ref<engine::MeshRenderer> renderer = object->GetComponent<engine::MeshRenderer>();
  ProxyData data;
  data.index = index;
  data.localToWorld = object->transform()->localToWorldMatrix();
  data.mesh = filter ? filter->sharedMesh : nullptr;
  data.material = renderer ? renderer->sharedMaterial() : nullptr;
  const engine::Vector3 size = GetBoundsSize(object);
  data.boxMatrix = engine::Matrix4x4::TRS(object->transform()->position(), object->transform()->rotation(), size);
  data.firstUserValue = firstUserValue;
  data.secondUserValue = secondUserValue;
  data.sceneObject = object;
  // Half the box's diagonal, the radius of the sphere through its corners: a size of (2, 3, 6) has
  // length 7 and gives 3.5. An object without a renderer has size zero and so radius zero.
  data.radius = 0.5f * size.magnitude();

  Ref<ProxyBatch> batch = object->GetComponent<ProxyBatch>();
  if (!batch) batch = object->AddComponent<ProxyBatch>();
  else batch->Reset();
  // Init must follow Reset, which clears the quad reference that Init fills, and the new data must
  // follow both, since Reset also wipes the mesh, material and user values.
  batch->Init();
  batch->SetData(std::move(data));
  batch->SetUserValue(userValue);
  batch->SetUserData(std::move(userData));
  return batch;
}

engine::Vector3 ProxyBatchFactory::GetBoundsSize(const Ref<engine::GameObject>& object) {
  Ref<engine::MeshRenderer> renderer = object ? object->GetComponent<engine::MeshRenderer>() : nullptr;
  return renderer ? renderer->bounds().size() : engine::Vector3{};
}

}  // namespace kestrel::battle
