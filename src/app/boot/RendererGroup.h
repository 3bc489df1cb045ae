#pragma once
// Shows a set of child objects either through their own renderers or through
// one combined mesh, chosen by the summed cost of the active parts. The
// visibility culling switches the group on and off and asks it to evaluate.

#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "render/CombinedMesh.h"

namespace kestrel::app {

class RendererGroup : public engine::Behaviour {
 public:
  struct Part {
    engine::Ref<engine::GameObject> gameObject;
    int cost = 0;
    /// The part's triangles in the source mesh: an offset and a count of indices.
    int a = 0;
    int b = 0;
  };

  /// Up to this summed cost the parts' own renderers are cheaper than the combined mesh.
  static inline int costThreshold = 90;
  static inline bool forceIndividual = false;

  int meshKey = 0;
  engine::Ref<engine::Mesh> meshSource;
  std::vector<Part> parts;

  bool shown() const { return shown_; }
  bool individual() const { return individual_; }
  render::CombinedMeshHolder* combined() const { return combined_.get(); }

  void CreateCombined();
  void SetIndividual(bool on);
  void SetShown(bool on);
  void Evaluate();
  /// Flips forceIndividual and puts every group of the loaded scenes into that mode.
  static void ToggleForceIndividual();

  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  template <class F>
  void ForLiveParts(F&& f);
  bool shown_ = true;
  bool individual_ = true;
  std::shared_ptr<render::CombinedMeshHolder> combined_;
};

}  // namespace kestrel::app
