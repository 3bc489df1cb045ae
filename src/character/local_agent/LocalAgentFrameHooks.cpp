/*
 * Keeps each hook in a function-local static, built on first use and handed out by reference:
 * installing means assigning to it, and callers test for empty first.
 */
#include "character/local_agent/LocalAgentFrameHooks.h"

namespace kestrel::character {

std::function<void(LocalCharacterAgent&)>& LocalAgentFrameHooks::InputStep() {
  static std::function<void(LocalCharacterAgent&)> hook;
  return hook;
}

std::function<void()>& LocalAgentFrameHooks::Teardown() {
  static std::function<void()> hook;
  return hook;
}

std::function<void(LocalCharacterAgent&)>& LocalAgentFrameHooks::Ready() {
  static std::function<void(LocalCharacterAgent&)> hook;
  return hook;
}

}  // namespace kestrel::character
