#pragma once
// A gizmo drawing of nodes and links: a node is a transform that some link
// owns and draws from; a link draws a line between its two nodes.

#include <memory>

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Gizmos.h"

namespace kestrel::render {

class GizmoNode final : public engine::Behaviour {
 public:
  /// The link that last drew from this node (none before).
  engine::Ref<engine::Behaviour> owner;
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<GizmoNode>(*this); }
};

/// Draws a line between two gizmo nodes in its colour and marks itself their owner.
class GizmoLink final : public engine::Behaviour, public engine::IGizmoDrawer {
 public:
  engine::Ref<GizmoNode> first;
  engine::Ref<GizmoNode> second;
  engine::Color color = engine::Color(1, 0, 0, 1);
  void OnDrawGizmos() override;
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void OnEnable() override { engine::Gizmos::Register(this); }
  void OnDisable() override { engine::Gizmos::Unregister(this); }
};

}  // namespace kestrel::render
