#pragma once
// Serialized fields of component and asset types: the setters that scene,
// prefab and settings files fill by field name. Values reach a setter as a
// FieldValue, a read-only view of one value of the file, so the file format's
// library stays out of this header.
//
//   SerializedFields::Of<Health>("Health").Field("max", &Health::max).Field("regen", &Health::regen);
//
// A field that a file names but the type does not have is reported as a
// warning; a value of the wrong shape is an error and leaves the field as it was.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::engine {

class Component;
class Transform;

/// One value of a serialized file. Each Get leaves `out` as it was and returns
/// false when the value does not have that shape.
class FieldValue {
 public:
  explicit FieldValue(const void* value) : value_(value) {}

  bool IsNull() const;
  bool IsArray() const;
  bool IsObject() const;
  size_t size() const;
  /// Element of an array (a null value when out of range).
  FieldValue At(size_t index) const;
  /// Member of an object (a null value when missing).
  FieldValue Member(std::string_view key) const;
  /// The value as compact text, for messages.
  std::string Dump() const;

  bool Get(bool& out) const;
  bool Get(int& out) const;  ///< integers only, in range
  bool Get(int64_t& out) const;
  bool Get(float& out) const;  ///< any number
  bool Get(double& out) const;
  bool Get(std::string& out) const;
  bool Get(Vector2& out) const;     ///< [x, y]
  bool Get(Vector3& out) const;     ///< [x, y, z]
  bool Get(Vector4& out) const;     ///< [x, y, z, w]
  bool Get(Quaternion& out) const;  ///< Euler degrees [x, y, z] or [x, y, z, w]
  bool Get(Color& out) const;       ///< [r, g, b] or [r, g, b, a]
  bool Get(std::vector<int>& out) const;
  bool Get(std::vector<float>& out) const;
  bool Get(std::vector<std::string>& out) const;

 private:
  const void* value_;
};

class SerializedFields {
 public:
  using Setter = std::function<bool(Object& target, const FieldValue& value)>;
  struct Entry {
    std::string name;
    Setter set;
  };

  /// Adds (or replaces) a field of the named type.
  static void Add(std::string_view typeName, std::string fieldName, Setter setter);
  /// The fields of a type, or null when it has none.
  static const std::vector<Entry>* Find(std::string_view typeName);

  /// Sets one field; false (with the error logged, naming `source`) when the
  /// type has no such field or the value does not fit.
  static bool Apply(Object& target, std::string_view typeName, std::string_view field, const FieldValue& value,
                    std::string_view source);

  /// The transform a reference path of a file names, seen from `from`: "." (or
  /// empty) is its own, "../" steps up, the rest is a child path. Null when it
  /// leads nowhere.
  static Transform* ResolvePath(const Component& from, std::string_view path);

  /// Runs `fixup` once the object tree being built from a file exists, before
  /// anything in it wakes (references to other objects need their targets);
  /// outside a build it runs at once. Main thread only.
  static void AfterBuild(std::function<void()> fixup);
  /// Collects AfterBuild work while it lives; Run does it in the order added.
  class BuildScope {
   public:
    BuildScope();
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
    void Run();

   private:
    friend class SerializedFields;
    std::vector<std::function<void()>> pending_;
    BuildScope* outer_;
  };

  /// Registration helper for one type.
  template <class T>
  class Builder {
   public:
    explicit Builder(std::string typeName) : type_(std::move(typeName)) {}
    template <class M>
    Builder& Field(std::string name, M T::*member) {
      SerializedFields::Add(type_, std::move(name), [member](Object& o, const FieldValue& v) {
        T* t = dynamic_cast<T*>(&o);
        return t && v.Get(t->*member);
      });
      return *this;
    }
    /// A field set through one of the type's setters, so the object sees the change.
    template <class C, class V>
    Builder& Setter(std::string name, void (C::*setter)(V)) {
      return Custom(std::move(name), [setter](T& o, const FieldValue& v) {
        std::decay_t<V> value{};
        if (!v.Get(value)) return false;
        (o.*setter)(value);
        return true;
      });
    }
    Builder& Custom(std::string name, std::function<bool(T&, const FieldValue&)> set) {
      SerializedFields::Add(type_, std::move(name), [set = std::move(set)](Object& o, const FieldValue& v) {
        T* t = dynamic_cast<T*>(&o);
        return t && set(*t, v);
      });
      return *this;
    }

   private:
    std::string type_;
  };

  template <class T>
  static Builder<T> Of(std::string typeName) {
    return Builder<T>(std::move(typeName));
  }
};

}  // namespace kestrel::engine
