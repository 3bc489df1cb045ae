#pragma once
// The short name of a movement state for test messages: its class name without the namespace and the
// "State" ending ("Stand", "Downed48", "none" for no state).

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "character/movement/MovementState.h"

namespace kestrel::testing {

inline std::string MovementStateName(const character::MovementState* state) {
  if (!state) return "none";
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> full(abi::__cxa_demangle(typeid(*state).name(), nullptr, nullptr, &status),
                                              std::free);
  std::string name = status == 0 && full ? full.get() : typeid(*state).name();
  if (const auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  if (name.size() > 5 && name.ends_with("State")) name.resize(name.size() - 5);
  return name;
}

}  // namespace kestrel::testing
