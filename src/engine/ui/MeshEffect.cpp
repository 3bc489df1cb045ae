/*
 * Keeps one process-wide set of instance ids for graphics whose vertices wait for a rebuild. An
 * effect adds its graphic's id when it is enabled or disabled, and a build takes the id out
 * between the graphic's own population and the modifiers.
 */
#include "engine/ui/MeshEffect.h"

#include <unordered_set>

#include "engine/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace kestrel::engine {
namespace {

// By instance id, so a destroyed graphic leaves no dangling pointer behind.
std::unordered_set<int>& DirtyGraphics() {
  static std::unordered_set<int> dirty;
  return dirty;
}

}  // namespace

Ref<Graphic> BaseMeshEffect::graphic() const {
  Ref<GameObject> go = gameObject();
  return go ? go->GetComponent<Graphic>() : nullptr;
}

void BaseMeshEffect::OnEnable() { SetGraphicDirty(); }
void BaseMeshEffect::OnDisable() { SetGraphicDirty(); }

void BaseMeshEffect::SetGraphicDirty() const {
  if (Ref<Graphic> g = graphic()) GraphicMesh::SetVerticesDirty(g.get());
}

void GraphicMesh::Build(Graphic& graphic, VertexHelper& vh) {
  graphic.OnPopulateMesh(vh);
  // Cleared before the modifiers run, so a modifier that marks this graphic dirty again during the
  // build leaves it marked afterwards.
  DirtyGraphics().erase(graphic.GetInstanceID());
  Ref<GameObject> go = graphic.gameObject();
  if (!go) return;
  for (Component* c : go->CollectComponents(&GameObject::IsA<IMeshModifier>)) {
    // Component and IMeshModifier are unrelated bases, so the cast has to be a dynamic one.
    if (ExecuteEvents::Receives(c)) dynamic_cast<IMeshModifier*>(c)->ModifyMesh(vh);
  }
}

void GraphicMesh::SetVerticesDirty(const Graphic* graphic) {
  if (IsAlive(graphic)) DirtyGraphics().insert(graphic->GetInstanceID());
}

bool GraphicMesh::IsVerticesDirty(const Graphic* graphic) {
  return IsAlive(graphic) && DirtyGraphics().count(graphic->GetInstanceID()) > 0;
}

}  // namespace kestrel::engine
