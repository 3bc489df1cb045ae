/*
 * Turns a motion reference into a graph node, wrapping a clip in a ClipNode and letting a node
 * asset build its own.
 */
#include "presentation/graph/MotionRef.h"

#include <typeinfo>

#include "core/Log.h"
#include "engine/AnimationClip.h"
#include "presentation/graph/ClipNode.h"

namespace kestrel {

std::unique_ptr<GraphNode> MotionRef::CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const {
  engine::Object* motion = Motion.get();
  if (!motion) return nullptr;
  // Compares the exact type, so an object of a class derived from AnimationClip does not count as
  // a clip here.
  if (typeid(*motion) == typeid(engine::AnimationClip)) {
    // The node takes shared ownership, which a raw pointer can give only if a shared_ptr already
    // owns the clip.
    std::shared_ptr<engine::AnimationClip> clip = static_cast<engine::AnimationClip*>(motion)->weak_from_this().lock();
    if (!clip) {
      Log::Error("motion " + motion->name() + ": the clip is not shared, so no node can hold it");
      return nullptr;
    }
    std::unique_ptr<ClipNode> node = ClipNode::Create();
    node->InitClip(&owner, std::move(clip), parent, active);
    return node;
  }
  if (auto* asset = dynamic_cast<GraphNodeAsset*>(motion)) return asset->CreateNode(owner, parent, active);
  throw InvalidMotionError("A motion must be a clip or a node asset, not a " + motion->TypeName());
}

size_t MotionRef::GetHashCode() const {
  const engine::Object* motion = Motion.get();
  // Hashes by object identity, not content; an empty reference gives 0.
  return motion ? static_cast<size_t>(motion->GetInstanceID()) : 0;
}

}  // namespace kestrel
