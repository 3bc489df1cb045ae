#pragma once
// Holds an offset pose (a matrix) that the held weapon's model is posed by
// relative to its mount; cleared, the model sits at the mount. Main thread only.

#include <memory>
#include <optional>

#include "engine/Behaviour.h"
#include "engine/Matrix4x4.h"

namespace kestrel {

class PoseOffsetDriver final : public engine::Behaviour {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<PoseOffsetDriver>(*this); }
  void ApplyOffset(const engine::Matrix4x4& offset) { offset_ = offset; }
  void ClearOffset() { offset_.reset(); }
  const std::optional<engine::Matrix4x4>& GetOffset() const { return offset_; }

 private:
  std::optional<engine::Matrix4x4> offset_;
};

}  // namespace kestrel
