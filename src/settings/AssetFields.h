#pragma once
// Settings assets whose fields are listed once, for reading and writing:
//
//   struct Group {
//     float speed = 1;
//     engine::Vector3 offset;
//     template <class A> void Fields(A& a) { a("Speed", speed); a("Offset", offset); }
//   };
//
// RegisterAssetFields<T>(name) registers one serialized field per top-level
// entry of T::Fields, so settings files fill them by name; WriteAssetText
// gives the file of an instance, which reads back to the same values bit for
// bit (floats that are not finite are written as "Infinity", "-Infinity" and
// "NaN"). A group whose value does not fit is refused whole and keeps its
// values; a key missing from the file keeps the default.
//
// Fields are bool, integers, floats, strings, vectors, quaternions (four
// raw components), colours, rectangles, std::vector and std::array of these,
// and nested records.

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/Quaternion.h"
#include "engine/ScriptableObject.h"
#include "engine/SerializedFields.h"
#include "engine/Vector.h"

namespace kestrel::settings {

/// Builds the JSON of a settings file; the library stays in the .cpp.
class AssetWriter {
 public:
  AssetWriter();
  ~AssetWriter();
  AssetWriter(const AssetWriter&) = delete;
  AssetWriter& operator=(const AssetWriter&) = delete;

  // A null key appends to the array being built.
  void BeginObject(const char* key);
  void BeginArray(const char* key);
  void End();
  void Bool(const char* key, bool v);
  void Integer(const char* key, int64_t v);
  void Float(const char* key, float v);
  void String(const char* key, const std::string& v);
  /// The settings file: {"kind": "settings", "type", "name", "fields": <the root object>}.
  std::string FileText(std::string_view type, std::string_view name) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

namespace asset_fields {

struct Probe {
  template <class F>
  void operator()(const char*, F&) {}
};
template <class T, class = void>
struct IsRecord : std::false_type {};
template <class T>
struct IsRecord<T, std::void_t<decltype(std::declval<T&>().Fields(std::declval<Probe&>()))>> : std::true_type {};
template <class T>
struct IsSequence : std::false_type {};
template <class T, class A>
struct IsSequence<std::vector<T, A>> : std::true_type {};
template <class T, size_t N>
struct IsSequence<std::array<T, N>> : std::true_type {};
template <class T>
struct IsStdArray : std::false_type {};
template <class T, size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};

bool ReadFloat(const engine::FieldValue& v, float& out);
bool ReadFloats(const engine::FieldValue& v, float* out, size_t n);
void WriteFloats(AssetWriter& w, const char* key, const float* v, size_t n);

template <class T>
bool Read(const engine::FieldValue& v, T& out);

struct Reader {
  const engine::FieldValue& node;
  bool ok = true;
  template <class F>
  void operator()(const char* key, F& field) {
    engine::FieldValue member = node.Member(key);
    if (!member.IsNull() && !Read(member, field)) ok = false;
  }
};

template <class T>
bool Read(const engine::FieldValue& v, T& out) {
  if constexpr (IsRecord<T>::value) {
    if (!v.IsObject()) return false;
    Reader r{v};
    out.Fields(r);
    return r.ok;
  } else if constexpr (IsSequence<T>::value) {
    if (!v.IsArray()) return false;
    if constexpr (IsStdArray<T>::value) {
      if (v.size() != out.size()) return false;
    } else {
      out.resize(v.size());
    }
    for (size_t i = 0; i < out.size(); ++i) {
      if (!Read(v.At(i), out[i])) return false;
    }
    return true;
  } else if constexpr (std::is_same_v<T, float>) {
    return ReadFloat(v, out);
  } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string>) {
    return v.Get(out);
  } else if constexpr (std::is_integral_v<T>) {
    int64_t wide = 0;
    if (!v.Get(wide) || wide < std::numeric_limits<T>::min() || wide > std::numeric_limits<T>::max()) return false;
    out = static_cast<T>(wide);
    return true;
  } else if constexpr (std::is_same_v<T, engine::Vector2>) {
    return ReadFloats(v, &out.x, 2);
  } else if constexpr (std::is_same_v<T, engine::Vector3>) {
    return ReadFloats(v, &out.x, 3);
  } else if constexpr (std::is_same_v<T, engine::Vector4>) {
    return ReadFloats(v, &out.x, 4);
  } else if constexpr (std::is_same_v<T, engine::Quaternion>) {
    return ReadFloats(v, &out.x, 4);
  } else if constexpr (std::is_same_v<T, engine::Color>) {
    return ReadFloats(v, &out.r, 4);
  } else if constexpr (std::is_same_v<T, engine::Rect>) {
    return ReadFloats(v, &out.x, 4);
  } else {
    static_assert(IsRecord<T>::value, "not a settings field type");
    return false;
  }
}

template <class T>
void Write(AssetWriter& w, const char* key, const T& v);

struct Writer {
  AssetWriter& out;
  template <class F>
  void operator()(const char* key, F& field) {
    Write(out, key, field);
  }
};

template <class T>
void Write(AssetWriter& w, const char* key, const T& v) {
  if constexpr (IsRecord<T>::value) {
    w.BeginObject(key);
    Writer sub{w};
    const_cast<T&>(v).Fields(sub);  // Fields only reads through the writer
    w.End();
  } else if constexpr (IsSequence<T>::value) {
    w.BeginArray(key);
    for (const auto& e : v) Write(w, nullptr, e);
    w.End();
  } else if constexpr (std::is_same_v<T, bool>) {
    w.Bool(key, v);
  } else if constexpr (std::is_same_v<T, std::string>) {
    w.String(key, v);
  } else if constexpr (std::is_same_v<T, float>) {
    w.Float(key, v);
  } else if constexpr (std::is_integral_v<T>) {
    w.Integer(key, static_cast<int64_t>(v));
  } else if constexpr (std::is_same_v<T, engine::Vector2>) {
    WriteFloats(w, key, &v.x, 2);
  } else if constexpr (std::is_same_v<T, engine::Vector3>) {
    WriteFloats(w, key, &v.x, 3);
  } else if constexpr (std::is_same_v<T, engine::Vector4> || std::is_same_v<T, engine::Quaternion> ||
                       std::is_same_v<T, engine::Rect>) {
    WriteFloats(w, key, &v.x, 4);
  } else if constexpr (std::is_same_v<T, engine::Color>) {
    WriteFloats(w, key, &v.r, 4);
  } else {
    static_assert(IsRecord<T>::value, "not a settings field type");
  }
}

// Finds one top-level field of a target by key and reads it (all or nothing).
struct Picker {
  std::string_view key;
  const engine::FieldValue& value;
  bool found = false;
  bool ok = false;
  template <class F>
  void operator()(const char* name, F& field) {
    if (found || key != name) return;
    found = true;
    F copy = field;
    ok = Read(value, copy);
    if (ok) field = std::move(copy);
  }
};

struct Registrar {
  std::vector<std::string>& names;
  template <class F>
  void operator()(const char* name, F&) {
    names.emplace_back(name);
  }
};

}  // namespace asset_fields

/// Registers the settings type by name and one serialized field per entry of T::Fields.
template <class T>
void RegisterAssetFields(const std::string& typeName) {
  engine::ScriptableObjectRegistry::Register<T>(typeName);
  std::vector<std::string> names;
  asset_fields::Registrar registrar{names};
  T prototype;
  prototype.Fields(registrar);
  auto builder = engine::SerializedFields::Of<T>(typeName);
  for (std::string& name : names) {
    std::string key = name;
    builder.Custom(std::move(name), [key](T& target, const engine::FieldValue& v) {
      asset_fields::Picker picker{key, v};
      target.Fields(picker);
      return picker.ok;
    });
  }
}

/// The settings file of an instance.
template <class T>
std::string WriteAssetText(const T& asset, std::string_view typeName, std::string_view name) {
  AssetWriter w;
  asset_fields::Writer fields{w};
  const_cast<T&>(asset).Fields(fields);
  return w.FileText(typeName, name);
}

}  // namespace kestrel::settings
