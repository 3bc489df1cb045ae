/*
 * Ties component type names to their classes and gives each serialized field a reader that turns a
 * file value into component state. A reader returns false when the value has the wrong form, and
 * reads into locals first where it has to convert or look something up. LOD groups take two steps:
 * their levels are set while the file is read, and their renderer paths are resolved in a callback
 * after the build, when the objects they name exist.
 */
#include "engine/RenderComponents.h"

#include <string>
#include <vector>

#include "engine/Animation.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/LODGroup.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/ParticleSystem.h"
#include "engine/Resources.h"
#include "engine/SerializedFields.h"
#include "engine/SkinnedMesh.h"
#include "engine/Transform.h"

namespace kestrel::engine {

namespace {
// One slot per entry: a material's resource path, or "" for a slot left empty
// for whoever dresses the renderer later.
bool ReadMaterialSlots(Renderer& renderer, const FieldValue& value) {
  std::vector<std::string> paths;
  // Fails before anything is assigned, so a malformed value leaves the renderer's materials as
  // they were.
  if (!value.Get(paths)) return false;
  std::vector<Ref<Material>> slots;
  slots.reserve(paths.size());
  for (const std::string& path : paths) {
    // Slots keep their positions: a list of a path, "" and another path gives three slots with the
    // middle one empty. A path that loads nothing is logged but still takes its slot, so later
    // materials do not move down.
    Ref<Material> material = path.empty() ? Ref<Material>() : Resources::Load<Material>(path);
    if (!path.empty() && !material) {
      Debug::LogError("Renderer.materials: no material '" + path + "' for '" + renderer.gameObject()->name() +
                      "'; its slot stays empty.");
    }
    slots.push_back(material);
  }
  renderer.SetSharedMaterials(std::move(slots));
  return true;
}

// What the renderer types have in common. A type with more fields, such as the line or trail
// renderer, adds them under the same name after this call.
template <class T>
void RendererFields(const std::string& type) {
  ComponentRegistry::Register<T>(type);
  SerializedFields::Of<T>(type)
      .Custom("sortingLayerName", [](T& r, const FieldValue& v) { return v.Get(r.sortingLayerName); })
      .Custom("sortingOrder", [](T& r, const FieldValue& v) { return v.Get(r.sortingOrder); })
      .Custom("materials", &ReadMaterialSlots);
}

void RegisterParticleComponents() {
  ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
  SerializedFields::Of<ParticleSystem>("ParticleSystem")
      .Custom("duration",
              [](ParticleSystem& p, const FieldValue& v) {
                // Read into a local because the value is handed over through a setter on main(); a
                // failed read leaves the duration alone.
                float d = 0;
                if (!v.Get(d)) return false;
                p.main().SetDuration(d);
                return true;
              })
      .Custom("loop",
              [](ParticleSystem& p, const FieldValue& v) {
                bool loop = true;
                if (!v.Get(loop)) return false;
                p.main().SetLoop(loop);
                return true;
              })
      .Custom("cullingMode", [](ParticleSystem& p, const FieldValue& v) {
        int mode = 0;
        // Checked before the cast, so a file cannot put a number outside 0 to 3, such as 4 or -1,
        // into the enum.
        if (!v.Get(mode) || mode < 0 || mode > 3) return false;
        p.main().SetCullingMode(static_cast<ParticleSystemCullingMode>(mode));
        return true;
      });
  RendererFields<ParticleSystemRenderer>("ParticleSystemRenderer");
}

/// The levels as the file gives them; renderer paths resolve once the file is built.
bool ReadLods(LODGroup& group, const FieldValue& v) {
  if (!v.IsArray()) return false;
  std::vector<LOD> lods(v.size());
  // Runs parallel to lods: paths[i] holds the renderer paths of level i until they can be
  // resolved.
  std::vector<std::vector<std::string>> paths(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    const FieldValue level = v.At(i);
    if (!level.IsObject()) return false;
    const FieldValue height = level.Member("height");
    // A missing height keeps the LOD's default, while one of the wrong type rejects the whole
    // field. No return false in this loop comes after a change to the group.
    if (!height.IsNull() && !height.Get(lods[i].screenRelativeTransitionHeight)) return false;
    const FieldValue renderers = level.Member("renderers");
    if (!renderers.IsNull() && !renderers.Get(paths[i])) return false;
  }
  // The levels and their heights are in place at once, still without renderers.
  group.SetLODs(lods);
  Ref<LODGroup> self(&group);
  // The callback runs after this function has returned, so it holds its own copy of the paths, and
  // a Ref that shows whether the group has been destroyed in the meantime.
  SerializedFields::AfterBuild([self, paths] {
    if (!self) return;
    std::vector<LOD> resolved = self->GetLODs();
    // The levels are read back from the group and may have changed in number since, so the loop
    // stops at the shorter list.
    for (size_t i = 0; i < resolved.size() && i < paths.size(); ++i) {
      for (const std::string& path : paths[i]) {
        Transform* t = SerializedFields::ResolvePath(*self, path);
        // Covers both a path that leads nowhere and an object without a Renderer; either way only
        // that entry is skipped.
        Ref<Renderer> r = t ? t->gameObject()->GetComponent<Renderer>() : nullptr;
        if (!r) {
          Debug::LogError("LODGroup.lods: no Renderer at '" + path + "' from '" + self->gameObject()->name() +
                              "'; left out.",
                          self.get());
          continue;
        }
        resolved[i].renderers.push_back(r);
      }
    }
    // `resolved` is a copy, so the renderers reach the group only through this call.
    self->SetLODs(std::move(resolved));
  });
  return true;
}
}  // namespace

void RegisterRenderComponents() {
  ComponentRegistry::Register<MeshFilter>("MeshFilter");
  // The mesh as a resource path; one that loads nothing leaves the filter empty.
  SerializedFields::Of<MeshFilter>("MeshFilter").Custom("mesh", [](MeshFilter& f, const FieldValue& v) {
    // An explicit null clears the mesh and counts as read. The failing returns below come before
    // the assignment, so the filter keeps the mesh it had.
    if (v.IsNull()) {
      f.sharedMesh = nullptr;
      return true;
    }
    std::string path;
    if (!v.Get(path)) return false;
    Ref<Mesh> mesh = Resources::Load<Mesh>(path);
    if (!mesh) return false;
    f.sharedMesh = mesh;
    return true;
  });
  RendererFields<MeshRenderer>("MeshRenderer");
  RendererFields<SkinnedMeshRenderer>("SkinnedMeshRenderer");
  ComponentRegistry::Register<LODGroup>("LODGroup");
  SerializedFields::Of<LODGroup>("LODGroup").Custom("lods", &ReadLods);
  // Registers the type and its shared fields before the line's own. positionCount goes through
  // SetPositionCount, where the widths are written straight to their members.
  RendererFields<LineRenderer>("LineRenderer");
  SerializedFields::Of<LineRenderer>("LineRenderer")
      .Custom("useWorldSpace", [](LineRenderer& r, const FieldValue& v) { return v.Get(r.useWorldSpace); })
      .Custom("startWidth", [](LineRenderer& r, const FieldValue& v) { return v.Get(r.startWidth); })
      .Custom("endWidth", [](LineRenderer& r, const FieldValue& v) { return v.Get(r.endWidth); })
      .Setter("positionCount", &LineRenderer::SetPositionCount);
  RegisterAnimationComponent();
  RendererFields<TrailRenderer>("TrailRenderer");
  SerializedFields::Of<TrailRenderer>("TrailRenderer")
      .Custom("time", [](TrailRenderer& r, const FieldValue& v) { return v.Get(r.time); })
      .Custom("emitting", [](TrailRenderer& r, const FieldValue& v) { return v.Get(r.emitting); });
  RegisterParticleComponents();
}

}  // namespace kestrel::engine
