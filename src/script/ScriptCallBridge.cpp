#include "script/ScriptCallBridge.h"

#include <string>

#include "script/LuaCallbacks.h"

namespace kestrel::script {

namespace {
engine::Ref<engine::Object>& Root() {
  static engine::Ref<engine::Object> root;
  return root;
}

std::optional<LuaArgs> CallNamed(const char* function, const LuaArgs& args) {
  std::shared_ptr<LuaFunctionRef> f = LuaCallbacks::GetCallFunction(function);
  if (!f || f->IsNull()) return std::nullopt;
  return f->Call(args);
}
}  // namespace

void ScriptCallBridge::SetRoot(engine::Ref<engine::Object> root) {
  if (root) engine::Object::DontDestroyOnLoad(root);
  Root() = std::move(root);
}

engine::Ref<engine::Object> ScriptCallBridge::GetRoot() { return Root(); }

std::optional<LuaArgs> ScriptCallBridge::CallWithId(int64_t id) {
  return CallNamed(kIdFunction, {LuaValue(std::to_string(id))});
}

void ScriptCallBridge::Notify(int eventKind) {
  if (eventKind == 5) {
    CallWithId(5);
  } else if (eventKind == 3) {
    CallWithId(4);
  }
}

std::optional<LuaArgs> ScriptCallBridge::CallWithIdAndValues(int64_t id, const LuaValue& a, const LuaValue& b,
                                                             const LuaValue& c) {
  return CallNamed(kIdAndValuesFunction, {LuaValue(std::to_string(id)), a, b, c});
}

}  // namespace kestrel::script
