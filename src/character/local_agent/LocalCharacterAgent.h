#pragma once
// The agent of the local player's character: input drives it. This is its
// start-up, its mode value and its down entry; the input handling grows here.

#include <cstdint>

#include "battle/context/ContextEvent.h"
#include "character/core/CharacterAgent.h"

namespace kestrel::character {

class LocalCharacterAgent : public CharacterAgent {
 public:
  static constexpr const char* kTypeName = "LocalCharacterAgent";
  /// The config id of the fixed item the character holds while down.
  static constexpr int32_t kDownItemConfigId = 4;

  LocalCharacterAgent() = default;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new LocalCharacterAgent(*this));
  }

  int32_t GetMode() const { return mode_; }
  /// Raises ModeChanged only on a change.
  void SetMode(int32_t mode);
  battle::ContextEvent<> ModeChanged;

  /// Selects the character's fixed item of the config id; false when it has none.
  bool Equip(int32_t itemConfigId);

 protected:
  LocalCharacterAgent(const LocalCharacterAgent& other) : CharacterAgent(other) {}

 private:
  int32_t mode_ = 0;
};

}  // namespace kestrel::character
