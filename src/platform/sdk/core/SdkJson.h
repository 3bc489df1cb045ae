#pragma once
// JSON helpers of the SDK layer. JSON made natively for the scripts is
// pretty-printed (two-space indents).

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kestrel::platform::sdk {

inline std::string PrettyJson(const nlohmann::json& value) {
  return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

/// The parsed text; nothing and the parser's description in `error` when it is not JSON.
inline std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* error = nullptr) {
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

/// A text member of an object; nothing when absent or not a text.
inline std::optional<std::string> TextField(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

/// An object parsed from option text; an empty object when it is not one.
inline nlohmann::json ParseOptions(std::string_view text) {
  nlohmann::json v = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  return v.is_object() ? v : nlohmann::json::object();
}

}  // namespace kestrel::platform::sdk
