#pragma once
// Registers the renderer, mesh filter and detail group types by name, with
// their serialized fields, so prefab files (and model files) can hold them.
// Safe to call more than once; the host calls it at start-up.
//
//   MeshRenderer, SkinnedMeshRenderer: "sortingLayerName", "sortingOrder"
//   LODGroup: "lods": [{"height": 0.5, "renderers": ["Body_LOD0", ...]}, ...]
//   LineRenderer: also "useWorldSpace", "startWidth", "endWidth"
//   TrailRenderer: also "time", "emitting"
//   Animation (the legacy clip player): "playAutomatically"
//   ParticleSystem: "duration", "loop", "cullingMode" (0 to 3); ParticleSystemRenderer as MeshRenderer
//
// A level's renderers are paths from the group's object, as other reference
// fields are; a path without a renderer is logged and left out.

namespace kestrel::engine {

void RegisterRenderComponents();

}  // namespace kestrel::engine
