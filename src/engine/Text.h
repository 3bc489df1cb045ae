#pragma once
// Text helpers of the engine's class library: composite formatting in the
// "{0}" style that game code and scripts pass around.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <stdexcept>
#include <string_view>
#include <type_traits>

namespace kestrel::engine {

class DateTime;
struct TimeSpan;

/// One argument of a composite format, already turned into its parts.
class FormatArg {
 public:
  enum class Kind { Null, Text, Int, UInt, Float, Bool, DateTime, TimeSpan };

  FormatArg() = default;
  FormatArg(std::nullptr_t) {}
  FormatArg(const char* s) : kind_(s ? Kind::Text : Kind::Null), text_(s ? s : "") {}
  FormatArg(std::string_view s) : kind_(Kind::Text), text_(s) {}
  FormatArg(const std::string& s) : kind_(Kind::Text), text_(s) {}
  FormatArg(bool b) : kind_(Kind::Bool), i_(b ? 1 : 0) {}
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_signed_v<T>)
  FormatArg(T v) : kind_(Kind::Int), i_(static_cast<int64_t>(v)) {}
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_unsigned_v<T>)
  FormatArg(T v) : kind_(Kind::UInt), u_(static_cast<uint64_t>(v)) {}
  template <class T>
    requires std::is_floating_point_v<T>
  FormatArg(T v) : kind_(Kind::Float), f_(static_cast<double>(v)), single_(std::is_same_v<T, float>) {}
  FormatArg(const DateTime& d);
  FormatArg(const TimeSpan& t);
  template <class T>
    requires std::is_enum_v<T>
  FormatArg(T v) : FormatArg(static_cast<std::underlying_type_t<T>>(v)) {}

  Kind kind() const { return kind_; }
  std::string_view text() const { return text_; }
  int64_t asInt() const { return i_; }
  uint64_t asUInt() const { return u_; }
  double asFloat() const { return f_; }
  /// A float argument that came from single precision (printed with float digits).
  bool isSingle() const { return single_; }

  /// The argument's text under a format item ("" for the default form).
  std::string ToString(std::string_view format = {}) const;

 private:
  Kind kind_ = Kind::Null;
  std::string text_;
  int64_t i_ = 0;
  uint64_t u_ = 0;
  double f_ = 0;
  bool single_ = false;
};

/// Error raised by a composite format that does not match its arguments.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Composite formatting: "{index[,alignment][:format]}", "{{" and "}}" for braces.
/// Format items: numbers take the standard forms C D E F G N P R X (with a digit
/// count) and custom patterns of 0 # . , % and literal text; dates and time spans
/// take their own standard and custom forms (engine/DateTime.h).
std::string Format(std::string_view format, std::initializer_list<FormatArg> args);
std::string FormatArgs(std::string_view format, const FormatArg* args, size_t count);

template <class... A>
std::string FormatText(std::string_view format, const A&... args) {
  return Format(format, {FormatArg(args)...});
}

}  // namespace kestrel::engine
