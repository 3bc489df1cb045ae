#pragma once
// Runs an engine callback so that an exception is logged and not propagated.

#include <exception>

#include "engine/Debug.h"

namespace kestrel::engine::detail {

template <class F>
bool Guarded(const Object* context, F&& f) {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    Debug::LogException(e, context);
  } catch (...) {
    Debug::LogException(std::current_exception(), context);
  }
  return false;
}

}  // namespace kestrel::engine::detail
