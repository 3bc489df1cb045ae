#pragma once
// A float setting of a node asset: a constant, or bound to a float parameter
// of the graph owner, read each time so it follows the parameter.

#include <string>
#include <utility>

#include "core/animgraph/GraphNode.h"
#include "core/animgraph/ParamName.h"

namespace kestrel {

struct FloatValue {
  bool UseParameter = false;
  float Value = 0.0f;
  ParamName Parameter;

  FloatValue() = default;
  /// A constant.
  FloatValue(float value) : Value(value) {}  // NOLINT: a constant is written as a number
  /// Bound to the parameter of that name (its id is given out now).
  static FloatValue Bound(std::string parameterName) {
    FloatValue v;
    v.UseParameter = true;
    v.Parameter = ParamName::FromName(std::move(parameterName));
    return v;
  }

  /// The constant, or the owner's parameter (0 while it was never set).
  float GetValue(const GraphOwner& owner) const { return UseParameter ? owner.GetFloat(Parameter.Id) : Value; }
};

}  // namespace kestrel
