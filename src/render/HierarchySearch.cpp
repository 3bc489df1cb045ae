/*
 * Walks the tree by recursion: a null from one child's subtree sends the loop on to the next
 * sibling, and the first match ends the whole search.
 */
#include "render/HierarchySearch.h"

#include "engine/GameObject.h"

namespace kestrel::render {

engine::Ref<engine::Transform> HierarchySearch::FindByName(const engine::Ref<engine::Transform>& root,
                                                           std::string_view name) {
  if (!root) return nullptr;
  if (root->gameObject()->name() == name) return root;
  for (int i = 0; i < root->childCount(); ++i)
    if (engine::Ref<engine::Transform> found = FindByName(root->GetChild(i), name)) return found;
  return nullptr;
}

}  // namespace kestrel::render
