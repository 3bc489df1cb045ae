#pragma once
// Remembers, at awake, the local pose of every transform in its object's
// active hierarchy (below the object itself) and puts them back on
// Restore, in the same order: position, then rotation; scale and activity
// are left alone. Objects inactive at awake are not in the snapshot. The
// rag-doll node restores it on a pooled rag-doll before showing it.

#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Transform.h"

namespace kestrel {

class PoseSnapshot final : public engine::Behaviour {
 public:
  struct Entry {
    engine::Ref<engine::Transform> transform;
    engine::Vector3 localPosition;
    engine::Quaternion localRotation;
  };

  PoseSnapshot() = default;
  /// Transforms destroyed since awake are skipped.
  void Restore() const;
  const std::vector<Entry>& entries() const { return entries_; }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new PoseSnapshot(*this));
  }

 protected:
  void Awake() override;

 private:
  std::vector<Entry> entries_;
};

}  // namespace kestrel
