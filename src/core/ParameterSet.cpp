/*
 * Keeps every boxed value at the exact type its parameter was created with. Create turns a
 * definition into a zeroed parameter, the typed setters funnel into Set, which checks key and kind
 * before SetBoxed checks the type, and ApplyAll hands the values to their actions. Neither a write
 * nor a reset runs an action by itself.
 */
#include "core/ParameterSet.h"

#include <algorithm>
#include <vector>

#include "core/Log.h"
#include "core/TypeName.h"

namespace kestrel {

bool Parameter::SetBoxed(std::any value) {
  // Types must match exactly, with no conversion: an int offered to a float parameter is refused
  // and the old value stays.
  if (value.type() != value_.type()) {
    Log::ErrorConcat("parameter set refused: ", "a " + TypeName(value.type()) + " for a " + TypeName(value_.type()) +
                                                    " parameter");
    return false;
  }
  value_ = std::move(value);
  return true;
}

void Parameter::Reset() {
  switch (code_) {
    case TypeCode::Bool: value_ = false; break;
    case TypeCode::Int: value_ = 0; break;
    // The f suffix matters: a plain 0.0 would box a double, and GetFloat would then fail its
    // any_cast.
    case TypeCode::Float: value_ = 0.0f; break;
    case TypeCode::Vector2: value_ = engine::Vector2(); break;
    case TypeCode::Object: break;
  }
}

std::optional<ParameterKind> Parameter::GetKind() const {
  switch (code_) {
    case TypeCode::Int: return ParameterKind::Int;
    case TypeCode::Float: return ParameterKind::Float;
    case TypeCode::Bool: return ParameterKind::Bool;
    case TypeCode::Vector2: return ParameterKind::Vector2;
    case TypeCode::Object: break;
  }
  return std::nullopt;
}

void ParameterSetBase::Set(ParameterKind kind, int key, std::any value) {
  auto it = parameters_.find(key);
  if (it == parameters_.end()) {
    Log::ErrorConcat(kSetLabel, "no parameter " + std::to_string(key));
    return;
  }
  // An Object parameter has no kind, and an empty optional differs from every kind, so it throws
  // here too.
  if (it->second.GetKind() != kind) throw std::invalid_argument("parameter " + std::to_string(key) + " is of another kind");
  it->second.SetBoxed(std::move(value));
}

void ParameterSetBase::ResetAll() {
  for (auto& entry : parameters_) entry.second.Reset();
}

void ParameterSetBase::ApplyAll() const {
  // The map keeps no order of its own; the walk goes by key.
  std::vector<const std::pair<const int, Parameter>*> entries;
  // These are pointers into the map, so an action run below must not clear the set.
  entries.reserve(parameters_.size());
  for (const auto& entry : parameters_) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
  for (const auto* entry : entries) entry->second.Apply();
}

std::optional<Parameter> ParameterSetBase::Create(const ParameterDefinition& definition) {
  // The kind is compared as a plain int because it comes from data: 2 gives a false bool, 7 gives
  // none.
  switch (definition.kind) {
    case static_cast<int>(ParameterKind::Int): return Parameter::Of(0);
    case static_cast<int>(ParameterKind::Float): return Parameter::Of(0.0f);
    case static_cast<int>(ParameterKind::Bool): return Parameter::Of(false);
    case static_cast<int>(ParameterKind::Vector2): return Parameter::Of(engine::Vector2());
    default: return std::nullopt;
  }
}

Parameter* ParameterSetBase::Find(int id) {
  auto it = parameters_.find(id);
  return it == parameters_.end() ? nullptr : &it->second;
}

void ParameterSetBase::LogReadError(int id, const std::type_info& stored, const std::type_info& wanted) {
  Log::ErrorConcat(kReadError, "parameter " + std::to_string(id) + " holds " + TypeName(stored) + ", read as " +
                                   TypeName(wanted));
}

}  // namespace kestrel
