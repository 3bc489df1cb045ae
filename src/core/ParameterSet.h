#pragma once
// Parameter sets: int parameter id -> a parameter holding one typed value.
// The animation graph owner keeps a ParameterSet and the start-up flow an
// AppParameterSet; both read through GetValue<T>, which is strict about the
// stored type (a float parameter read as int is an error, not a conversion)
// but never throws: a failed read logs and gives T's default.

#include <any>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <functional>
#include <unordered_map>
#include <utility>

#include "engine/Vector.h"

namespace kestrel {

/// The kinds of typed parameters as stored in definitions.
enum class ParameterKind { Int = 0, Float = 1, Bool = 2, Vector2 = 3 };

/// A parameter as described by data.
struct ParameterDefinition {
  int key = 0;
  int kind = 0;
  std::string name;
};

class Parameter {
 public:
  enum class TypeCode { Bool, Int, Float, Vector2, Object };

  template <class V>
  static Parameter Of(V value) {
    return Parameter(CodeOf<V>(), std::any(std::move(value)));
  }

  TypeCode GetTypeCode() const { return code_; }
  /// The value boxed.
  const std::any& GetBoxed() const { return value_; }
  /// Replaces the value; one of another type than the parameter's is refused (logged, false).
  template <class V>
  bool Set(V value) {
    return SetBoxed(std::any(std::move(value)));
  }
  bool SetBoxed(std::any value);
  /// Back to the zero of its type (0, 0.0, false, the zero vector); other values stay.
  void Reset();
  /// The definition kind of the value; none for other types.
  std::optional<ParameterKind> GetKind() const;
  /// What Apply does with the parameter (nothing until set).
  void SetApplyAction(std::function<void(const Parameter&)> action) { apply_ = std::move(action); }
  void Apply() const {
    if (apply_) apply_(*this);
  }

 private:
  Parameter(TypeCode code, std::any value) : code_(code), value_(std::move(value)) {}
  template <class V>
  static constexpr TypeCode CodeOf() {
    if constexpr (std::is_same_v<V, bool>) return TypeCode::Bool;
    if constexpr (std::is_same_v<V, int>) return TypeCode::Int;
    if constexpr (std::is_same_v<V, float>) return TypeCode::Float;
    if constexpr (std::is_same_v<V, engine::Vector2>) return TypeCode::Vector2;
    return TypeCode::Object;
  }
  TypeCode code_;
  std::any value_;
  std::function<void(const Parameter&)> apply_;
};

class ParameterSetBase {
 public:
  static constexpr const char* kReadError = "parameter value of another type: ";

  /// Adds the parameter or replaces the one under the id.
  void Add(int id, Parameter parameter) { parameters_.insert_or_assign(id, std::move(parameter)); }
  template <class V>
  void Add(int id, V value) {
    Add(id, Parameter::Of(std::move(value)));
  }
  bool Contains(int id) const { return parameters_.count(id) != 0; }
  Parameter* Find(int id);
  int GetCount() const { return static_cast<int>(parameters_.size()); }
  void Clear() { parameters_.clear(); }

  /// T's default for a missing id (not logged) and for a value of another type (logged).
  template <class T>
  T GetValue(int id) const {
    auto it = parameters_.find(id);
    if (it == parameters_.end()) return T{};
    const std::any& boxed = it->second.GetBoxed();
    if (const T* value = std::any_cast<T>(&boxed)) return *value;
    LogReadError(id, boxed.type(), typeid(T));
    return T{};
  }
  bool GetBool(int id) const { return GetValue<bool>(id); }
  int GetInt(int id) const { return GetValue<int>(id); }
  float GetFloat(int id) const { return GetValue<float>(id); }
  engine::Vector2 GetVector2(int id) const { return GetValue<engine::Vector2>(id); }

  static constexpr const char* kSetLabel = "parameter set: ";
  /// Typed writes: an unknown key is logged and ignored; a parameter of
  /// another kind raises std::invalid_argument (a caller bug, not data).
  void SetInt(int key, int value) { Set(ParameterKind::Int, key, std::any(value)); }
  void SetFloat(int key, float value) { Set(ParameterKind::Float, key, std::any(value)); }
  void SetBool(int key, bool value) { Set(ParameterKind::Bool, key, std::any(value)); }
  void SetVector2(int key, float x, float y) { Set(ParameterKind::Vector2, key, std::any(engine::Vector2(x, y))); }
  void Set(ParameterKind kind, int key, std::any value);
  void ResetAll();
  /// Every parameter's Apply, in key order.
  void ApplyAll() const;
  /// The parameter of a definition with its kind's zero; none for an unknown kind.
  static std::optional<Parameter> Create(const ParameterDefinition& definition);

 protected:
  ParameterSetBase() { parameters_.reserve(4); }

 private:
  static void LogReadError(int id, const std::type_info& stored, const std::type_info& wanted);
  std::unordered_map<int, Parameter> parameters_;
};

/// The animation graph owner's parameters.
class ParameterSet final : public ParameterSetBase {};

/// The start-up flow's parameters.
class AppParameterSet final : public ParameterSetBase {};

}  // namespace kestrel
