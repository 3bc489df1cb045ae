#pragma once
// JSON helpers of the SDK layer. JSON made natively for the scripts is
// pretty-printed (two-space indents).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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

/// A value read as an integer, as the platform's number objects answer: a
/// number truncated (clamped to the 64-bit range), a flag 0 or 1, a text by
/// its leading decimal integer; anything else 0.
inline int64_t IntegerValue(const nlohmann::json& value) {
  if (value.is_number_integer()) {
    return value.is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(value.get<uint64_t>(), INT64_MAX))
                                      : value.get<int64_t>();
  }
  if (value.is_number_float()) {
    double d = value.get<double>();
    if (std::isnan(d)) return 0;
    if (d >= 9.2e18) return INT64_MAX;
    if (d <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(d);
  }
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_string()) return std::strtoll(value.get_ref<const std::string&>().c_str(), nullptr, 10);
  return 0;
}

/// A value read as a flag: a flag itself, a non-zero number, a text starting
/// (after blanks) with "Y", "y", "T", "t" or a non-zero digit; anything else false.
inline bool BoolValue(const nlohmann::json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number_float()) return value.get<double>() != 0;
  if (value.is_number()) return IntegerValue(value) != 0;
  if (!value.is_string()) return false;
  const std::string& s = value.get_ref<const std::string&>();
  size_t i = s.find_first_not_of(" \t\n");
  if (i == std::string::npos) return false;
  if (s[i] == '+' || s[i] == '-') ++i;
  while (i < s.size() && s[i] == '0') ++i;
  return i < s.size() && (s[i] == 'Y' || s[i] == 'y' || s[i] == 'T' || s[i] == 't' || (s[i] >= '1' && s[i] <= '9'));
}

/// A member read with IntegerValue or BoolValue; 0 or false when absent.
inline int64_t IntegerField(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return 0;
  auto it = object.find(key);
  return it == object.end() ? 0 : IntegerValue(*it);
}
inline bool BoolField(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return false;
  auto it = object.find(key);
  return it != object.end() && BoolValue(*it);
}

}  // namespace kestrel::platform::sdk
