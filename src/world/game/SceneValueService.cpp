#include "world/game/SceneValueService.h"

namespace kestrel::world {

void SceneValueService::Receive(uint32_t value) {
  value_ = value;
  // A listener may add another; the copy keeps the walk valid.
  const std::vector<Listener> listeners = listeners_;
  for (const Listener& listener : listeners) {
    if (listener) listener(value);
  }
}

}  // namespace kestrel::world
