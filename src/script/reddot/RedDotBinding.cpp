/*
 * Exposes the red-dot tree and its views to Lua, and links script functions to the tree's native
 * listeners. Adding a listener goes through ListenerFor, which finds or makes the one Listener for
 * that function and passes it to the tree. Removing looks the same function up in the shared map,
 * so the tree receives the value it was given before. Nodes do not cross over: scripts get
 * booleans and counts by path.
 */
#include "script/reddot/RedDotBinding.h"

#include <string>
#include <unordered_map>

#include "script/LuaError.h"
#include "script/LuaRefs.h"
#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "script/exports/Exports.h"
#include "script/reddot/RedDotTree.h"
#include "script/reddot/RedDotView.h"

namespace kestrel::script {

namespace {

// One listener value per script function, so that removing with the same
// function finds what adding made. Entries of closed environments are pruned.
std::unordered_map<LuaRef, RedDotTree::Listener>& ScriptListeners() {
  // One map serves all environments, which is why entries of closed ones have to be weeded out.
  static std::unordered_map<LuaRef, RedDotTree::Listener> listeners;
  return listeners;
}

// Throws for anything but a function, before the listener map is touched.
LuaRef FunctionOf(const LuaValue& fn) {
  if (!fn.IsFunction()) throw std::invalid_argument("a function is needed, not " + fn.Describe());
  return fn.AsRef();
}

// Yields the same listener for the same function, whatever the path: adding f to two paths makes
// one entry. The entry stays after a removal, since other paths may still use it. Each call
// refiles the whole map, so its cost grows with the number of functions known.
RedDotTree::Listener ListenerFor(const LuaValue& fn) {
  LuaRef ref = FunctionOf(fn);
  auto& map = ScriptListeners();
  // A reference of a closed environment hashes apart from where it was filed, so
  // erasing it in place would look in the wrong bucket: the live entries are
  // filed again instead.
  std::unordered_map<LuaRef, RedDotTree::Listener> live;
  for (auto& [key, listener] : map) {
    if (!key.IsNull()) live.emplace(key, std::move(listener));
  }
  // The old map, with its moved-from listeners and dead keys, is destroyed when this function
  // returns.
  map.swap(live);
  auto it = map.find(ref);
  if (it != map.end()) return it->second;
  // Shared, so copies of the listener held by the map and the tree use one function reference.
  auto function = std::make_shared<LuaFunctionRef>(ref);
  RedDotTree::Listener listener([function](const RedDotState& state) {
    // The tree may keep this listener after its environment has closed; the call then does
    // nothing. Otherwise the state arrives as two arguments, a boolean and an integer.
    if (!function->IsNull()) function->Call({LuaValue(state.Marked), LuaValue(static_cast<int64_t>(state.Count))});
  });
  map.emplace(ref, listener);
  return listener;
}

}  // namespace

void OpenRedDotBinding(lua_State* L) {
  using binding::Class;
  exports::OpenEngineExports(L);
  Class<RedDotView>(L, "RedDotView")
      .Static("Create", &RedDotView::Create)
      .Static("CreateOn", &RedDotView::CreateOn)
      .Method("SetValue", [](RedDotView& v, bool marked, int32_t count) { v.SetValue(marked, count); })
      .Method("SetKey", [](RedDotView& v, std::string path) { v.SetKey(path); })
      .Method("ClearKey", [](RedDotView& v) { v.ClearKey(); })
      .Method("AddKey", [](RedDotView& v, std::string path) { v.AddKey(path); })
      .Method("RemoveKey", [](RedDotView& v, std::string path) { v.RemoveKey(path); })
      .Method("ClearKeys", [](RedDotView& v) { v.ClearKeys(); })
      .Method("Release", [](RedDotView& v) { v.Release(); })
      .Property("Key", [](const RedDotView& v) { return v.Key(); })
      .Property("Marked", [](const RedDotView& v) { return v.Value().Marked; })
      .Property("Count", [](const RedDotView& v) { return static_cast<int64_t>(v.Value().Count); });
  Class<RedDotTree>(L, "RedDotTree")
      .Static("GetInstance", [] { return &RedDotTree::GetInstance(); })
      .Method("GetOrCreate", [](RedDotTree& t, std::string path) { return t.GetOrCreate(path) != nullptr; })
      .Method("Find", [](RedDotTree& t, std::string path) { return t.Find(path) != nullptr; })
      .Method("SetState",
              [](RedDotTree& t, std::string path, bool marked, int32_t count) { t.SetState(path, marked, count); })
      .Method("RemoveChildren", [](RedDotTree& t, std::string path) { t.RemoveChildren(path); })
      .Method("Remove", [](RedDotTree& t, std::string path) { t.Remove(path); })
      .Method("AddListener", [](RedDotTree& t, std::string path, LuaValue fn) { t.AddListener(path, ListenerFor(fn)); })
      .Method("RemoveListener",
              [](RedDotTree& t, std::string path, LuaValue fn) {
                // Only looks up, so removing a function that was never added changes nothing,
                // while a non-function still throws.
                auto it = ScriptListeners().find(FunctionOf(fn));
                if (it != ScriptListeners().end()) t.RemoveListener(path, it->second);
              })
      .Method("Notify",
              [](RedDotTree& t, std::string path, bool marked, int32_t count) {
                // Tells the listeners of this exact path without storing the state in a node or
                // passing it to parents.
                t.Notify(path, RedDotState{marked, count});
              })
      .Method("Reset", [](RedDotTree& t) { t.Reset(); })
      .Method("Clear", [](RedDotTree& t) { t.Clear(); })
      .Method("ResetStates", [](RedDotTree& t) { t.ResetStates(); })
      .Method("IsMarked",
              [](RedDotTree& t, std::string path) {
                // The node is used only within this call. A path without a node reads as unmarked,
                // and GetCount gives 0 for it.
                const RedDotNode* node = t.Find(path);
                return node && node->GetState().Marked;
              })
      .Method("GetCount", [](RedDotTree& t, std::string path) {
        const RedDotNode* node = t.Find(path);
        return node ? static_cast<int64_t>(node->GetState().Count) : int64_t{0};
      });
}

}  // namespace kestrel::script
