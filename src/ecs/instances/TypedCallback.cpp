/*
 * Writes the error lines for the header's Invoke template, which turns to these functions when an
 * argument is null or a callback raises something.
 */
#include "ecs/instances/TypedCallback.h"

#include <stdexcept>

#include "core/Log.h"

namespace kestrel::ecs {

void TypedCallback::LogFailure(const std::type_info& argumentType, const std::string& argumentText,
                               const std::exception& e) {
  Log::Error("TypedCallback: " + std::string(e.what()) + " (argument of " + TypeName(argumentType) + ": " +
             argumentText + ")");
  Log::Error("TypedCallback: raised as " + TypeName(typeid(e)));
}

void TypedCallback::NullArgument(const std::string& expected) {
  Log::Error("TypedCallback: a null argument for a callback of " + expected);
}

// Static, so the reference stays valid after the return; Invoke passes it to LogFailure when the
// caught value is no std::exception.
const std::exception& TypedCallback::UnknownFailure() {
  static const std::runtime_error unknown("the callback raised something that is not an exception");
  return unknown;
}

}  // namespace kestrel::ecs
