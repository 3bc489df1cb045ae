/*
 * Turns an untyped payload into text and writes the error lines for a handler that threw or could
 * not take it. Both loggers reject an empty payload first, then fill a fixed format with its type
 * name and TargetText.
 */
#include "core/HandlerInvoke.h"

#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "core/Log.h"
#include "core/TypeName.h"
#include "engine/Debug.h"
#include "engine/Text.h"

namespace kestrel {

namespace {
constexpr std::string_view kHandlerExceptionFormat = "handler failed: {0} (payload {1}: {2})";
constexpr std::string_view kTypeMismatchFormat = "handler cannot take payload {0}: {1}";

void RequireTarget(const std::any& target) {
  if (!target.has_value()) throw std::invalid_argument("handler payload is null");
}

template <class T>
bool TextOf(const std::any& a, std::string& out) {
  // any_cast matches the exact stored type without conversion, so a short is not read as an int
  // and ends up as its type name.
  if (const T* v = std::any_cast<T>(&a)) {
    out = engine::FormatArg(*v).ToString();
    return true;
  }
  return false;
}
}  // namespace

std::string HandlerInvoke::TargetText(const std::any& target) {
  if (!target.has_value()) return {};
  std::string s;
  if (TextOf<std::string>(target, s) || TextOf<const char*>(target, s) || TextOf<bool>(target, s) ||
      TextOf<int>(target, s) || TextOf<int64_t>(target, s) || TextOf<uint32_t>(target, s) ||
      TextOf<uint64_t>(target, s) || TextOf<float>(target, s) || TextOf<double>(target, s)) {
    return s;
  }
  return TypeName(target.type());
}

void HandlerInvoke::LogHandlerException(const std::any& target, const std::exception& e) {
  RequireTarget(target);
  // Tested after RequireTarget, so an empty target throws even at level 0.
  if (Log::Level() < 1) return;
  Log::Error(engine::FormatText(kHandlerExceptionFormat, e.what(), TypeName(target.type()), TargetText(target)));
  // typeid on the reference yields the object's dynamic type, not plain std::exception.
  Log::Error(TypeName(typeid(e)));
}

void HandlerInvoke::LogTypeMismatch(const std::any& target) {
  RequireTarget(target);
  engine::Debug::LogError(engine::FormatText(kTypeMismatchFormat, TypeName(target.type()), TargetText(target)));
}

}  // namespace kestrel
