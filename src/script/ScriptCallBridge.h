#pragma once
// Forwards a few game events to fixed script functions of the notify table,
// with the event's number as text, and keeps one root object alive across
// scene loads. Main thread only.

#include <cstdint>
#include <optional>

#include "engine/Object.h"
#include "script/LuaValue.h"

namespace kestrel::script {

class ScriptCallBridge {
 public:
  /// The notify table's functions the bridge calls (script content).
  static constexpr const char* kIdFunction = "OnGameEvent";
  static constexpr const char* kIdAndValuesFunction = "OnGameEventWithValues";

  /// Marks the object to survive scene loads and keeps it as the root.
  static void SetRoot(engine::Ref<engine::Object> root);
  static engine::Ref<engine::Object> GetRoot();

  /// The id function with the id's decimal text; nothing (no call, no error)
  /// while the scripts define no such function.
  static std::optional<LuaArgs> CallWithId(int64_t id);
  /// Event 5 calls with 5, event 3 with 4; other events call nothing.
  static void Notify(int eventKind);
  /// The second function with the id's text, then a, b and c.
  static std::optional<LuaArgs> CallWithIdAndValues(int64_t id, const LuaValue& a, const LuaValue& b,
                                                    const LuaValue& c);
};

}  // namespace kestrel::script
