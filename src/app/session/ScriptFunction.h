#pragma once
// A script function as a C++ callback (nil gives none); each argument goes
// over as one script value. Anything else than a function or nil is refused.

#include <functional>
#include <memory>
#include <stdexcept>

#include "script/LuaRefs.h"
#include "script/LuaValue.h"

namespace kestrel::app {

template <class... A>
std::function<void(A...)> ScriptFunction(const script::LuaValue& fn) {
  if (fn.IsNil()) return nullptr;
  if (!fn.IsFunction()) throw std::invalid_argument("a function or nil is needed, not " + fn.Describe());
  auto ref = std::make_shared<script::LuaFunctionRef>(fn.AsRef());
  return [ref](A... args) {
    if (!ref->IsNull()) ref->Call({script::LuaValue(args)...});
  };
}

}  // namespace kestrel::app
