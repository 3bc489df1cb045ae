/*
 * Passes a result code to one process-wide handler, or logs it and returns false while none is
 * set.
 */
#include "core/ResultCodeHint.h"

#include <utility>

#include "core/Log.h"

namespace kestrel {

namespace {
ResultCodeHint::Handler& Current() {
  static ResultCodeHint::Handler handler;
  return handler;
}
}  // namespace

bool ResultCodeHint::Show(int code) {
  if (Current()) return Current()(code);
  Log::Notice("Lobby result code " + std::to_string(code) + " (no result-code hints installed)");
  return false;
}

// Replaces any earlier handler; an empty one brings the logging back.
void ResultCodeHint::SetHandler(Handler handler) { Current() = std::move(handler); }

}  // namespace kestrel
