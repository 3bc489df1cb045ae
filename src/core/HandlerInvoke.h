#pragma once
// Calls a typed handler with an untyped payload, casting the payload to the
// handler's parameter type first. A payload of another type and a handler that
// throws are logged, never passed on: one bad payload must not stop the caller.

#include <any>
#include <exception>
#include <functional>
#include <string>

namespace kestrel {

class HandlerInvoke {
 public:
  /// Calls `handler` with the payload as a T. False when the payload is not a T
  /// (logged as a mismatch), when the handler threw (logged) or when it is empty.
  template <class T>
  static bool Invoke(const std::function<void(const T&)>& handler, const std::any& payload) {
    if (!handler) return false;
    const T* value = std::any_cast<T>(&payload);
    if (!value) {
      LogTypeMismatch(payload);
      return false;
    }
    try {
      handler(*value);
    } catch (const std::exception& e) {
      LogHandlerException(payload, e);
      return false;
    }
    return true;
  }

  /// Two errors through Log::Error: message, target type and target text; then
  /// the exception's trace (its type, the closest this build has). An empty
  /// target raises std::invalid_argument.
  static void LogHandlerException(const std::any& target, const std::exception& e);
  /// One error straight to the engine console (not gated by the log level).
  /// An empty target raises std::invalid_argument.
  static void LogTypeMismatch(const std::any& target);

  /// The text form of a payload: its value for text, numbers and bools, its
  /// type name otherwise.
  static std::string TargetText(const std::any& target);
};

}  // namespace kestrel
