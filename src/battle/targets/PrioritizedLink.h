#pragma once
// A linked scene component: a level object with a priority and an id of its
// own. Lists of them are ordered by priority, then id, then the engine's
// instance id, so the order is total and the same on every client. Main
// thread only.

#include <cstdint>
#include <memory>

#include "engine/Behaviour.h"

namespace kestrel::battle {

class PrioritizedLink : public engine::Behaviour {
 public:
  int32_t priority = 0;
  int32_t id = 0;

  /// 0 for the same object, 1 when b is null (-1 when only a is); otherwise
  /// the sign orders by priority, then id, then instance id.
  static int Compare(const PrioritizedLink* a, const PrioritizedLink* b);
  /// The typed entry for lists of engine objects: both must be links
  /// (std::bad_cast otherwise; null stays null).
  static int CompareObjects(const engine::Object* a, const engine::Object* b);

  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<PrioritizedLink>(*this); }
};

}  // namespace kestrel::battle
