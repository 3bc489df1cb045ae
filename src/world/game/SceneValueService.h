#pragma once
// The battle's value service: holds the last 32-bit value the server sent
// for the battle scene and tells its listeners. It lives on the battle scene
// (at most once); while it is absent the server's value is dropped. Main
// thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/BattleSingleton.h"

namespace kestrel::world {

class SceneValueService final : public BattleSingleton<SceneValueService> {
 public:
  using Listener = std::function<void(uint32_t value)>;

  void Receive(uint32_t value);
  std::optional<uint32_t> GetValue() const { return value_; }
  void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new SceneValueService(*this));
  }

 private:
  std::optional<uint32_t> value_;
  std::vector<Listener> listeners_;
};

}  // namespace kestrel::world
