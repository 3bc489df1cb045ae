#pragma once
// Mesh effects: components beside a graphic that change the mesh the graphic
// filled before it would be drawn. Building a graphic's mesh runs the
// graphic's own population, then every live modifier on its object in
// component order. A graphic's vertices are marked dirty when an effect's
// setting changes; the mark stays until the mesh is built again. Nothing is
// drawn headless: the canvas code, tests and callers build and read the mesh.
// Main thread only.

#include "engine/Behaviour.h"
#include "engine/ui/VertexHelper.h"

namespace kestrel::engine {

class Graphic;

class IMeshModifier {
 public:
  virtual ~IMeshModifier() = default;
  virtual void ModifyMesh(VertexHelper& vh) = 0;
};

/// A modifier that marks its graphic's vertices dirty whenever it is switched on or off.
class BaseMeshEffect : public Behaviour, public IMeshModifier {
 public:
  /// The graphic on the same object, or null.
  Ref<Graphic> graphic() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  /// Marks the graphic's vertices dirty (nothing without a graphic).
  void SetGraphicDirty() const;
};

class GraphicMesh {
 public:
  /// Fills `vh` as the canvas would: the graphic's mesh, then the live modifiers on its object.
  /// Clears the graphic's dirty mark.
  static void Build(Graphic& graphic, VertexHelper& vh);
  static void SetVerticesDirty(const Graphic* graphic);
  static bool IsVerticesDirty(const Graphic* graphic);
};

}  // namespace kestrel::engine
