#pragma once
// Decimal integers in the invariant form the server's texts use: optional
// blanks around, an optional sign, digits only. Anything else, or a value out
// of range, is no number.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrel {

template <class T>
std::optional<T> ParseDecimal(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

inline std::optional<int32_t> ParseInt32(std::string_view text) { return ParseDecimal<int32_t>(text); }

}  // namespace kestrel
