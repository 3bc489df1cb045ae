/*
 * Records on a root object that its hierarchy counts as flattened, and which bone names are
 * exposed. The mark is a private component: its presence is the flag and its list the data, while
 * the transforms themselves are not touched.
 */
#include "engine/SkinnedMesh.h"

namespace kestrel::engine {

namespace {
/// The flattened state of one root.
class OptimizedHierarchy final : public Component {
 public:
  std::vector<std::string> exposed;
  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new OptimizedHierarchy(*this)); }
};
}  // namespace

void AnimatorUtility::OptimizeTransformHierarchy(const Ref<GameObject>& root, const std::vector<std::string>& exposed) {
  if (!root) return;
  Ref<OptimizedHierarchy> state = root->GetComponent<OptimizedHierarchy>();
  // A root already marked keeps its one component, and the new list replaces the old.
  if (!state) state = root->AddComponent<OptimizedHierarchy>();
  state->exposed = exposed;
}

void AnimatorUtility::DeoptimizeTransformHierarchy(const Ref<GameObject>& root) {
  if (!root) return;
  if (Ref<OptimizedHierarchy> state = root->GetComponent<OptimizedHierarchy>()) Object::DestroyImmediate(state);
}

bool AnimatorUtility::IsOptimized(const Ref<GameObject>& root) {
  return root && root->GetComponent<OptimizedHierarchy>();
}

// An empty result does not tell a full hierarchy from one flattened with nothing exposed;
// IsOptimized does.
std::vector<std::string> AnimatorUtility::ExposedTransforms(const Ref<GameObject>& root) {
  Ref<OptimizedHierarchy> state = root ? root->GetComponent<OptimizedHierarchy>() : nullptr;
  return state ? state->exposed : std::vector<std::string>{};
}

}  // namespace kestrel::engine
