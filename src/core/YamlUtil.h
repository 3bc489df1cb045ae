#pragma once
// YAML documents to and from typed records. A record type lists its fields
// once, for reading and writing alike:
//
//   struct Layout {
//     int version = 1;
//     std::string name;
//     std::vector<float> slots;
//     template <class A> void Fields(A& a) { a("version", version); a("name", name); a("slots", slots); }
//   };
//   std::optional<Layout> l = YamlUtil::Deserialize<Layout>(text);   // null (and a log) on bad text
//   YamlUtil::SerializeFile(path, *l);
//
// Fields are bool, integers, floating point, strings, enums (as integers),
// vectors, maps keyed by text or by integers, and nested records. A key missing from the
// document keeps the field's default and unknown keys are ignored, so files
// of older and newer versions still load. A value of the wrong shape or out
// of range is an error naming its key path. yaml-cpp stays in YamlUtil.cpp.

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "core/TypeName.h"

namespace kestrel {

class YamlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A parsed document: null, a scalar, a sequence or a map (keys in document order).
struct YamlValue {
  enum class Kind { Null, Scalar, Sequence, Map };
  Kind kind = Kind::Null;
  std::string scalar;
  std::vector<YamlValue> items;
  std::vector<std::pair<std::string, YamlValue>> entries;

  YamlValue();
  YamlValue(const YamlValue&);
  YamlValue(YamlValue&&) noexcept;
  YamlValue& operator=(const YamlValue&);
  YamlValue& operator=(YamlValue&&) noexcept;
  ~YamlValue();

  static YamlValue Scalar(std::string s);
  const YamlValue* Find(std::string_view key) const;
};

// Special members and helpers are defined after the struct: clang must see YamlValue complete
// before the map entries' pair<string, YamlValue> is instantiated.
inline YamlValue::YamlValue() = default;
inline YamlValue::YamlValue(const YamlValue&) = default;
inline YamlValue::YamlValue(YamlValue&&) noexcept = default;
inline YamlValue& YamlValue::operator=(const YamlValue&) = default;
inline YamlValue& YamlValue::operator=(YamlValue&&) noexcept = default;
inline YamlValue::~YamlValue() = default;
inline YamlValue YamlValue::Scalar(std::string s) {
  YamlValue v;
  v.kind = Kind::Scalar;
  v.scalar = std::move(s);
  return v;
}
inline const YamlValue* YamlValue::Find(std::string_view key) const {
  for (const auto& e : entries)
    if (e.first == key) return &e.second;
  return nullptr;
}

namespace yaml_detail {
/// One document; YamlError (with line and column) when malformed.
YamlValue Parse(std::string_view text);
std::string Emit(const YamlValue& value);
bool ParseBool(const std::string& s, bool& out);
std::string FormatFloat(double d, bool single);

template <class T, class = void>
struct IsRecord : std::false_type {};
struct Probe {
  template <class F>
  void operator()(const char*, F&) {}
};
template <class T>
struct IsRecord<T, std::void_t<decltype(std::declval<T&>().Fields(std::declval<Probe&>()))>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::bool_constant<std::is_same_v<K, std::string> || std::is_integral_v<K>> {};

/// A map key from its text: the text itself, or a whole decimal number of the key's type.
template <class K>
K MapKey(const std::string& text, const std::string& path) {
  if constexpr (std::is_same_v<K, std::string>) {
    return text;
  } else {
    K key{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), key);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
      throw YamlError(path + ": key '" + text + "' is not a whole number in range");
    }
    return key;
  }
}
template <class K>
std::string MapKeyText(const K& key) {
  if constexpr (std::is_same_v<K, std::string>) {
    return key;
  } else {
    return std::to_string(key);
  }
}

[[noreturn]] inline void Fail(const std::string& path, const std::string& what) {
  throw YamlError((path.empty() ? std::string("document") : path) + ": " + what);
}

/// Where a lenient read lists the values it refused (null: the first bad value fails the read).
using Refused = std::vector<std::string>;

template <class T>
void Read(const YamlValue& v, T& out, const std::string& path, Refused* refused = nullptr);

struct Reader {
  const YamlValue& node;
  const std::string& path;
  Refused* refused = nullptr;
  template <class F>
  void operator()(const char* key, F& field) {
    const YamlValue* v = node.Find(key);
    if (!v) return;
    const std::string at = path.empty() ? std::string(key) : path + "." + key;
    if constexpr (std::is_copy_assignable_v<F>) {
      if (refused) {
        // A bad value leaves the field as it was; the record's other fields still read.
        F before = field;
        try {
          Read(*v, field, at, refused);
        } catch (const YamlError& e) {
          field = std::move(before);
          refused->push_back(e.what());
        }
        return;
      }
    }
    Read(*v, field, at, refused);
  }
};

template <class T>
void Read(const YamlValue& v, T& out, const std::string& path, Refused* refused) {
  if constexpr (IsRecord<T>::value) {
    if (v.kind == YamlValue::Kind::Null) return;  // an empty record keeps its defaults
    if (v.kind != YamlValue::Kind::Map) Fail(path, "a map was expected");
    Reader r{v, path, refused};
    out.Fields(r);
  } else if constexpr (IsVector<T>::value) {
    out.clear();
    if (v.kind == YamlValue::Kind::Null) return;
    if (v.kind != YamlValue::Kind::Sequence) Fail(path, "a sequence was expected");
    out.resize(v.items.size());
    for (size_t i = 0; i < v.items.size(); ++i) {
      Read(v.items[i], out[i], path + "[" + std::to_string(i) + "]", refused);
    }
  } else if constexpr (IsMap<T>::value) {
    out.clear();
    if (v.kind == YamlValue::Kind::Null) return;
    if (v.kind != YamlValue::Kind::Map) Fail(path, "a map was expected");
    for (const auto& [k, item] : v.entries) {
      Read(item, out[MapKey<typename T::key_type>(k, path)], path + "." + k, refused);
    }
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (v.kind == YamlValue::Kind::Null) {
      out.clear();
      return;
    }
    if (v.kind != YamlValue::Kind::Scalar) Fail(path, "a text was expected");
    out = v.scalar;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (v.kind != YamlValue::Kind::Scalar || !ParseBool(v.scalar, out)) Fail(path, "true or false was expected");
  } else if constexpr (std::is_enum_v<T>) {
    std::underlying_type_t<T> raw{};
    Read(v, raw, path);
    out = static_cast<T>(raw);
  } else if constexpr (std::is_integral_v<T> || std::is_floating_point_v<T>) {
    if (v.kind != YamlValue::Kind::Scalar) Fail(path, "a number was expected");
    const std::string& s = v.scalar;
    const char* first = s.data() + (s.size() > 1 && s[0] == '+' ? 1 : 0);
    auto [end, ec] = std::from_chars(first, s.data() + s.size(), out);
    if (ec == std::errc::result_out_of_range) Fail(path, "'" + s + "' is out of range");
    if (ec != std::errc() || end != s.data() + s.size()) Fail(path, "'" + s + "' is not a number");
  } else {
    static_assert(IsRecord<T>::value, "YAML fields are numbers, bools, strings, enums, vectors, maps or records");
  }
}

template <class T>
YamlValue Write(const T& in);

struct Writer {
  YamlValue& node;
  template <class F>
  void operator()(const char* key, F& field) {
    node.entries.emplace_back(key, Write(field));
  }
};

template <class T>
YamlValue Write(const T& in) {
  YamlValue v;
  if constexpr (IsRecord<T>::value) {
    v.kind = YamlValue::Kind::Map;
    Writer w{v};
    const_cast<T&>(in).Fields(w);  // Fields only reads through the writer
  } else if constexpr (IsVector<T>::value) {
    v.kind = YamlValue::Kind::Sequence;
    for (const auto& x : in) v.items.push_back(Write(x));
  } else if constexpr (IsMap<T>::value) {
    v.kind = YamlValue::Kind::Map;
    for (const auto& [k, x] : in) v.entries.emplace_back(MapKeyText(k), Write(x));
  } else if constexpr (std::is_same_v<T, std::string>) {
    v = YamlValue::Scalar(in);
  } else if constexpr (std::is_same_v<T, bool>) {
    v = YamlValue::Scalar(in ? "true" : "false");
  } else if constexpr (std::is_enum_v<T>) {
    v = Write(static_cast<std::underlying_type_t<T>>(in));
  } else if constexpr (std::is_floating_point_v<T>) {
    v = YamlValue::Scalar(FormatFloat(static_cast<double>(in), std::is_same_v<T, float>));
  } else if constexpr (std::is_integral_v<T>) {
    v = YamlValue::Scalar(std::to_string(in));
  } else {
    static_assert(IsRecord<T>::value, "YAML fields are numbers, bools, strings, enums, vectors, maps or records");
  }
  return v;
}

std::string ReadTextFile(const std::filesystem::path& path);
/// Writes through a temporary file and a rename, so a crash never leaves half a file.
void WriteTextFileAtomic(const std::filesystem::path& path, const std::string& text);
void LogEmpty(const std::string& typeName);
void LogFailure(const std::string& typeName, const std::exception& e);
}  // namespace yaml_detail

struct YamlUtil {
  /// The record, or null after one logged error (empty text, malformed YAML, a bad value).
  template <class T>
  static std::optional<T> Deserialize(std::string_view text) {
    if (text.empty()) {
      yaml_detail::LogEmpty(TypeName<T>());
      return std::nullopt;
    }
    try {
      T out{};
      yaml_detail::Read(yaml_detail::Parse(text), out, "");
      return out;
    } catch (const std::exception& e) {
      yaml_detail::LogFailure(TypeName<T>(), e);
      return std::nullopt;
    }
  }

  /// Reads a file; a missing file or a bad document raises (YamlError or std::runtime_error).
  template <class T>
  static T DeserializeFile(const std::filesystem::path& path) {
    T out{};
    try {
      yaml_detail::Read(yaml_detail::Parse(yaml_detail::ReadTextFile(path)), out, "");
    } catch (const YamlError& e) {
      throw YamlError(path.string() + ": " + e.what());
    }
    return out;
  }

  /// Reads the file into `out` value by value: a value of the wrong shape or
  /// out of range leaves its field as it was in `out` and is listed in
  /// `refused` (its key path and why), and every other value is read. Raises
  /// like DeserializeFile when the file is missing, is no YAML document or its
  /// top is not a map.
  template <class T>
  static void DeserializeFileInto(const std::filesystem::path& path, T& out, std::vector<std::string>& refused) {
    try {
      yaml_detail::Read(yaml_detail::Parse(yaml_detail::ReadTextFile(path)), out, "", &refused);
    } catch (const YamlError& e) {
      throw YamlError(path.string() + ": " + e.what());
    }
  }

  /// The file's record; the default record when the file is missing, and the
  /// default record after a logged error when it cannot be read.
  template <class T>
  static T DeserializeFileOrDefault(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return T{};
    try {
      return DeserializeFile<T>(path);
    } catch (const std::exception& e) {
      yaml_detail::LogFailure(TypeName<T>(), e);
      return T{};
    }
  }

  template <class T>
  static std::string Serialize(const T& value) {
    return yaml_detail::Emit(yaml_detail::Write(value));
  }

  /// Creates missing folders; raises std::runtime_error when the file cannot be written.
  template <class T>
  static void SerializeFile(const std::filesystem::path& path, const T& value) {
    yaml_detail::WriteTextFileAtomic(path, Serialize(value));
  }
};

}  // namespace kestrel
