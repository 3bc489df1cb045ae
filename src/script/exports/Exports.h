#pragma once
// What the game exposes to its scripts beyond the binding layer's own tables:
// the scene objects and the core's helpers over them, the log, the cached
// script callbacks and their wrappers, the config rows and tables, and the
// lobby message types (the last two generated from the same schemas as the
// C++ types).
//
// Install() makes every script environment created afterwards open them; the
// start-up calls it before the script host creates its environment.

#include <string>

#include "engine/ScriptableObject.h"
#include "script/LuaEnv.h"

struct lua_State;

namespace kestrel::script::exports {

/// Registers every export with one state (the binding runtime is set up on the way).
void OpenAll(lua_State* L);
/// Opens the exports in every environment created from now on. Idempotent.
void Install();

// The pieces of OpenAll, for tests and tools that need only one.
void OpenLogExports(lua_State* L);
void OpenCallbackExports(lua_State* L);
void OpenConfigExports(lua_State* L);
void OpenLobbyExports(lua_State* L);
/// Scene objects and values (Vector2/3, Quaternion, DateTime, Object,
/// GameObject, Component, Behaviour, Transform, RectTransform) and the core helpers over
/// them (ScriptUtil, GameObjectUtil, TransformUtil, ComponentUtil). Opens once
/// per state, so bindings of derived classes may call it first.
void OpenEngineExports(lua_State* L);
/// Battle.Message and the battle types the scripts reach.
void OpenBattleExports(lua_State* L);

/// The settings asset of the script host: where `require` looks for Lua and C
/// modules besides the game's scripts (LuaSocket among them).
class ScriptSettings final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "ScriptSettings";
  static constexpr const char* kResourcePath = "settings/ScriptSettings";

  /// Registers the asset type and its fields (idempotent).
  static void Register();

  /// package.path and package.cpath; empty means Debian's places.
  std::string PackagePath;
  std::string PackageCPath;
};

/// The host's options from these settings. Templates that are not absolute
/// paths (and the ";;" that stands for Lua's built-in list, which searches the
/// working folder) are dropped with a warning, so that files in whatever folder
/// the client runs from are never loaded as code.
LuaEnvOptions OptionsFrom(const ScriptSettings* settings);
/// Reads the settings asset (Debian's places when it is missing) into LuaHost::SetOptions.
void ApplyScriptSettings();

}  // namespace kestrel::script::exports
