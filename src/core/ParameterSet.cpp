#include "core/ParameterSet.h"

#include "core/Log.h"
#include "core/TypeName.h"

namespace kestrel {

bool Parameter::SetBoxed(std::any value) {
  if (value.type() != value_.type()) {
    Log::ErrorConcat("parameter set refused: ", "a " + TypeName(value.type()) + " for a " + TypeName(value_.type()) +
                                                    " parameter");
    return false;
  }
  value_ = std::move(value);
  return true;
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
