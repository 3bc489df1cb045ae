#pragma once
// Components and systems shared by the world tests.
#include <vector>

#include "ecs/EntitySystem.h"

namespace kestrel::ecs::test {

struct Position {
  float x = 0, y = 0;
};
struct Velocity {
  float dx = 0, dy = 0;
};
struct Health {
  int hp = 0;
};
struct Frozen {};  // tag

class Label : public ComponentBase {
 public:
  explicit Label(std::string t = {}) : text(std::move(t)) {}
  std::string text;
};

/// Starts and ends a test with no system types registered: the list is
/// process-wide and fixed by the first world.
struct FreshSystemTypes {
  FreshSystemTypes() { EntitySystemTypes::Reset(); }
  ~FreshSystemTypes() { EntitySystemTypes::Reset(); }
  FreshSystemTypes(const FreshSystemTypes&) = delete;
  FreshSystemTypes& operator=(const FreshSystemTypes&) = delete;
};

}  // namespace kestrel::ecs::test
