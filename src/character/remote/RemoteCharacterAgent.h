#pragma once
// The agent of every character but the local player's: received messages
// drive it. This is its start-up and frame; the message handling grows here.

#include "character/core/CharacterAgent.h"

namespace kestrel::character {

class RemoteCharacterAgent : public CharacterAgent {
 public:
  static constexpr const char* kTypeName = "RemoteCharacterAgent";
  RemoteCharacterAgent() = default;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new RemoteCharacterAgent(*this));
  }

 protected:
  RemoteCharacterAgent(const RemoteCharacterAgent& other) = default;
};

}  // namespace kestrel::character
