#pragma once
// A node of a gizmo drawing: a transform that some link owns and draws from.

#include <memory>

#include "engine/Behaviour.h"

namespace kestrel::render {

class GizmoNode final : public engine::Behaviour {
 public:
  /// The link that last drew from this node (none before).
  engine::Ref<engine::Behaviour> owner;
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<GizmoNode>(*this); }
};

}  // namespace kestrel::render
