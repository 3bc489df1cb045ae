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

}  // namespace kestrel::ecs::test
