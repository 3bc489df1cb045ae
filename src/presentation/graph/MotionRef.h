#pragma once
// A motion of the animation graph: a weak handle to a clip or a node asset,
// so a destroyed asset reads as no motion. CreateNode is where the graph
// turns such a reference into a runtime node.

#include <cstddef>
#include <memory>
#include <stdexcept>

#include "core/animgraph/GraphNode.h"
#include "engine/Object.h"

namespace kestrel {

/// A motion that is neither a clip nor a node asset.
class InvalidMotionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct MotionRef {
  engine::Ref<engine::Object> Motion;

  bool HasMotion() const { return static_cast<bool>(Motion); }
  /// None without a motion; a clip node for a clip (no asset, no behaviours,
  /// no time slot); the asset's own node for a node asset. Any other object
  /// raises InvalidMotionError naming its type.
  std::unique_ptr<GraphNode> CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const;

  /// The engine's object equality: two missing motions are equal.
  bool operator==(const MotionRef& other) const { return Motion == other.Motion; }
  bool operator==(const engine::Object* object) const { return Motion.get() == object; }
  /// The motion's instance id while it is alive, else 0.
  size_t GetHashCode() const;
};

}  // namespace kestrel
