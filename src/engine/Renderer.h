#pragma once
// Renderers and meshes as state: nothing is drawn, but whether a renderer is
// on and which mesh a filter holds are what the game code switches.

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace kestrel::engine {

/// Mesh data; shared between filters by pointer.
class Mesh {
 public:
  std::string name;
  /// The parts combined into this mesh, as (a, b) pairs in the order added.
  std::vector<std::pair<int, int>> parts;
  /// Bumped by every rebuild.
  int version = 0;
};

class Renderer : public Component {
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }
  bool IsEnabledSelf() const override { return enabled_; }
  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new Renderer(*this)); }

 private:
  bool enabled_ = true;
};

class MeshRenderer : public Renderer {
 public:
  /// Extra per-vertex data laid over the filter's mesh.
  std::shared_ptr<Mesh> additionalVertexStreams;
  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new MeshRenderer(*this)); }
};

class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> sharedMesh;
  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new MeshFilter(*this)); }
};

}  // namespace kestrel::engine
