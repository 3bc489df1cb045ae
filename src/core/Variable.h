#pragma once
// Typed variables: a definition from a data row (id, two row references, a
// default) joined with a run-time state (value, set flag). IVariable gives
// untyped access (values as std::any) for tables of variables of mixed types.
//
// Type codes: 0 int, 1 float, 2 bool, 3 Vector2; CreateVariable makes the
// matching Variable<T> from a row, with the zero value of T as its default.

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "core/CollectionErrors.h"

namespace kestrel {

/// What the owning registry reads from its definition row.
struct VariableRow {
  int32_t id = 0;
  std::any first;   ///< the row's second field; its meaning is the registry's
  int32_t typeCode = 0;
  std::any second;  ///< the row's fourth field
};

namespace detail {
template <class T>
T CastAny(const std::any& value, const char* what) {
  if (!value.has_value()) throw NullReferenceError(std::string(what) + ": no value given");
  if (const T* v = std::any_cast<T>(&value)) return *v;
  throw InvalidCastError(std::string(what) + ": value of another type");
}
}  // namespace detail

class IVariableDef {
 public:
  virtual ~IVariableDef() = default;
  virtual int32_t GetId() const = 0;
  virtual const std::any& GetFirst() const = 0;
  virtual const std::any& GetSecond() const = 0;
  virtual std::any GetDefaultObject() const = 0;
  /// Raises InvalidCastError for a value of another type, NullReferenceError for none.
  virtual void SetDefaultObject(const std::any& value) = 0;
};

template <class T>
class VariableDef final : public IVariableDef {
 public:
  int32_t GetId() const override { return id_; }
  void SetId(int32_t id) { id_ = id; }
  const std::any& GetFirst() const override { return first_; }
  void SetFirst(std::any v) { first_ = std::move(v); }
  const std::any& GetSecond() const override { return second_; }
  void SetSecond(std::any v) { second_ = std::move(v); }
  const T& GetDefaultValue() const { return default_; }
  void SetDefaultValue(T v) { default_ = std::move(v); }
  std::any GetDefaultObject() const override { return default_; }
  void SetDefaultObject(const std::any& value) override { default_ = detail::CastAny<T>(value, "SetDefaultObject"); }

 private:
  int32_t id_ = 0;
  std::any first_;
  std::any second_;
  T default_{};
};

template <class T>
class VariableState {
 public:
  virtual ~VariableState() = default;
  virtual const T& GetValue() const { return value_; }
  virtual void SetValue(T v) { value_ = std::move(v); }
  bool IsSet() const { return isSet_; }
  void SetIsSet(bool set) { isSet_ = set; }

 private:
  T value_{};
  bool isSet_ = false;
};

class IVariable {
 public:
  virtual ~IVariable() = default;
  virtual int32_t GetTypeCode() const = 0;
  virtual IVariableDef& GetDefinitionObject() = 0;
  virtual bool IsSet() const = 0;
  /// Raises InvalidCastError (nothing stored) for a value of another type.
  virtual void SetValueObject(const std::any& value) = 0;
  virtual std::any GetValueObject() const = 0;
  /// Unset again; the stored value stays but is no longer reported.
  virtual void Reset() = 0;
};

template <class T>
class Variable final : public IVariable {
 public:
  explicit Variable(const VariableRow& row) : typeCode_(row.typeCode) {
    definition_.SetId(row.id);
    definition_.SetFirst(row.first);
    definition_.SetSecond(row.second);
  }

  VariableDef<T>& GetDefinition() { return definition_; }
  IVariableDef& GetDefinitionObject() override { return definition_; }
  VariableState<T>& GetState() { return state_; }
  int32_t GetTypeCode() const override { return typeCode_; }
  void SetTypeCode(int32_t code) { typeCode_ = code; }
  bool IsSet() const override { return state_.IsSet(); }

  void SetValue(T value) {
    state_.SetValue(std::move(value));
    state_.SetIsSet(true);
  }
  /// The stored value once set, else the definition's default.
  T GetValue() const { return state_.IsSet() ? state_.GetValue() : definition_.GetDefaultValue(); }
  void SetValueObject(const std::any& value) override { SetValue(detail::CastAny<T>(value, "SetValueObject")); }
  std::any GetValueObject() const override { return GetValue(); }
  void Reset() override { state_.SetIsSet(false); }

 private:
  VariableDef<T> definition_;
  VariableState<T> state_;
  int32_t typeCode_;
};

/// The variable for a row's type code (null for an unknown code), default zero.
std::unique_ptr<IVariable> CreateVariable(const VariableRow& row);

}  // namespace kestrel
