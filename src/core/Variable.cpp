/*
 * Builds the Variable<T> that matches a row's type code and gives it T's zero value as default.
 */
#include "core/Variable.h"

#include "engine/Vector.h"

namespace kestrel {
namespace {

template <class T>
std::unique_ptr<IVariable> Make(const VariableRow& row) {
  auto v = std::make_unique<Variable<T>>(row);
  // The std::any must hold exactly a T, or CastAny throws InvalidCastError.
  v->GetDefinitionObject().SetDefaultObject(T{});
  return v;
}

}  // namespace

std::unique_ptr<IVariable> CreateVariable(const VariableRow& row) {
  switch (row.typeCode) {
    case 0: return Make<int32_t>(row);
    case 1: return Make<float>(row);
    case 2: return Make<bool>(row);
    case 3: return Make<engine::Vector2>(row);
    default: return nullptr;
  }
}

}  // namespace kestrel
