// The scripts' listeners on the event messenger: a script function wrapped in
// a typed callback, remembered by function so that the same function can be
// removed again.

#include <stdexcept>
#include <unordered_map>

#include "core/Callback.h"
#include "core/EventMessenger.h"
#include "net/lobby/TaggedMessage.h"
#include "script/ScriptApi.h"

namespace kestrel::script {

namespace {

// Connects script functions to EventMessenger listeners. An Add call picks the table for its kind,
// checks the function, wraps the typed call in a callback, registers it with the messenger and
// then stores the callback under the function. A Remove call finds that entry and hands the stored
// callback back to the messenger. Each table is created on first use and enters itself in a shared
// list, which lets ClearBridges reach tables of different types through one interface. The
// multi-argument kinds bypass the tables and go straight to the messenger.
class IBridgeTable {
 public:
  virtual ~IBridgeTable() = default;
  virtual void Clear() = 0;
};

// Holds plain pointers and owns nothing. The BridgeTable constructor calls this function, so the
// vector is complete before a table is, and is therefore destroyed after it at program exit.
std::vector<IBridgeTable*>& Tables() {
  static std::vector<IBridgeTable*> tables;
  return tables;
}

// One removable kind: script function -> (event id, callback). The Tag keeps
// kinds of the same argument types apart.
template <int Tag, class... A>
class BridgeTable final : public IBridgeTable {
 public:
  // Every combination of Tag and argument types gets its own static table, built on the first
  // call. The private constructor keeps this the only way to obtain one.
  static BridgeTable& Get() {
    static BridgeTable table;
    return table;
  }

  // Throws std::invalid_argument for a null function, an empty call or a function already in this
  // table, in each case before the messenger is touched. The kind text only names the calling
  // method in the message.
  void Add(int id, const LuaFunctionRef& fn, ScriptApi::ScriptCall<A...> call, const char* kind) {
    if (fn.IsNull() || !call) throw std::invalid_argument(std::string("ScriptApi.") + kind + ": the listener is not a function");
    // The key is the function alone, without the event id. A function stored under id 5 is
    // therefore refused for id 6 in the same table until it has been removed, though a table of
    // another kind still accepts it.
    if (entries_.count(fn))
      throw std::invalid_argument(std::string("ScriptApi.") + kind + ": the function is already a listener (duplicate key)");
    // The lambda owns the moved call, so the listener does not depend on the lifetime of the
    // caller's argument.
    Callback<A...> callback([call = std::move(call)](const A&... args) { call(args...); });
    // The messenger first: a refused registration leaves no entry behind.
    EventMessenger::AddListener<A...>(id, callback);
    entries_.emplace(fn, Entry{id, std::move(callback)});
  }

  // Returns false without changing anything when the function is unknown or was added under
  // another id. For a function added with id 5, Remove(7, fn) returns false and Remove(5, fn)
  // succeeds.
  bool Remove(int id, const LuaFunctionRef& fn) {
    auto it = entries_.find(fn);
    if (it == entries_.end() || it->second.id != id) return false;
    // This must come before the erase, which destroys the stored callback and invalidates the
    // iterator.
    EventMessenger::RemoveListener<A...>(id, it->second.callback);
    entries_.erase(it);
    return true;
  }

  void Clear() override { entries_.clear(); }

 private:
  // Keeps the id to check against on removal, and the callback that was registered, since the
  // script function itself is not what the messenger was given.
  struct Entry {
    int id;
    Callback<A...> callback;
  };
  // Registration happens once per table because the constructor runs only for the static in Get.
  BridgeTable() { Tables().push_back(this); }
  std::unordered_map<LuaFunctionRef, Entry> entries_;
};

// Registers without a table entry, so there is no duplicate check and no key by which a Remove
// method here could find the listener later. Only an empty call is refused.
template <class... A>
void AddOnly(int id, ScriptApi::ScriptCall<A...> call, const char* kind) {
  if (!call) throw std::invalid_argument(std::string("ScriptApi.") + kind + ": the listener is not a function");
  EventMessenger::AddListener<A...>(id, Callback<A...>([call = std::move(call)](const A&... args) { call(args...); }));
}

// The values serve only as the Tag argument of BridgeTable. kObject and kCallback both carry
// net::TaggedMessage*, and without distinct tags they would share one table.
enum Kinds { kNone, kInt, kBool, kFloat, kVector3, kObject, kObject2, kCallback };

}  // namespace

void ScriptApi::AddListener0(int id, const LuaFunctionRef& fn, ScriptCall<> call) {
  BridgeTable<kNone>::Get().Add(id, fn, std::move(call), "AddListener0");
}
bool ScriptApi::RemoveListener0(int id, const LuaFunctionRef& fn) { return BridgeTable<kNone>::Get().Remove(id, fn); }

void ScriptApi::AddListenerInt(int id, const LuaFunctionRef& fn, ScriptCall<int> call) {
  BridgeTable<kInt, int>::Get().Add(id, fn, std::move(call), "AddListenerInt");
}
bool ScriptApi::RemoveListenerInt(int id, const LuaFunctionRef& fn) { return BridgeTable<kInt, int>::Get().Remove(id, fn); }

void ScriptApi::AddListenerBool(int id, const LuaFunctionRef& fn, ScriptCall<bool> call) {
  BridgeTable<kBool, bool>::Get().Add(id, fn, std::move(call), "AddListenerBool");
}
bool ScriptApi::RemoveListenerBool(int id, const LuaFunctionRef& fn) {
  return BridgeTable<kBool, bool>::Get().Remove(id, fn);
}

void ScriptApi::AddListenerFloat(int id, const LuaFunctionRef& fn, ScriptCall<float> call) {
  BridgeTable<kFloat, float>::Get().Add(id, fn, std::move(call), "AddListenerFloat");
}
bool ScriptApi::RemoveListenerFloat(int id, const LuaFunctionRef& fn) {
  return BridgeTable<kFloat, float>::Get().Remove(id, fn);
}

void ScriptApi::AddListenerVector3(int id, const LuaFunctionRef& fn, ScriptCall<engine::Vector3> call) {
  BridgeTable<kVector3, engine::Vector3>::Get().Add(id, fn, std::move(call), "AddListenerVector3");
}
bool ScriptApi::RemoveListenerVector3(int id, const LuaFunctionRef& fn) {
  return BridgeTable<kVector3, engine::Vector3>::Get().Remove(id, fn);
}

void ScriptApi::AddListenerObject(int id, const LuaFunctionRef& fn, ScriptCall<net::TaggedMessage*> call) {
  BridgeTable<kObject, net::TaggedMessage*>::Get().Add(id, fn, std::move(call), "AddListenerObject");
}
bool ScriptApi::RemoveListenerObject(int id, const LuaFunctionRef& fn) {
  return BridgeTable<kObject, net::TaggedMessage*>::Get().Remove(id, fn);
}

void ScriptApi::AddListenerObject2(int id, const LuaFunctionRef& fn, ScriptCall<std::string> call) {
  BridgeTable<kObject2, std::string>::Get().Add(id, fn, std::move(call), "AddListenerObject2");
}
bool ScriptApi::RemoveListenerObject2(int id, const LuaFunctionRef& fn) {
  return BridgeTable<kObject2, std::string>::Get().Remove(id, fn);
}

// Has the same argument type as AddListenerObject but its own table, so one function can be held
// by both. It must be taken out with RemoveCallback, as RemoveListenerObject searches the other
// table.
void ScriptApi::AddCallback(int id, const LuaFunctionRef& fn, ScriptCall<net::TaggedMessage*> call) {
  BridgeTable<kCallback, net::TaggedMessage*>::Get().Add(id, fn, std::move(call), "AddCallback");
}
bool ScriptApi::RemoveCallback(int id, const LuaFunctionRef& fn) {
  return BridgeTable<kCallback, net::TaggedMessage*>::Get().Remove(id, fn);
}

// This and the following Add methods have no function key, and the template arguments of AddOnly
// are deduced from the type of call.
void ScriptApi::AddListenerIntObject(int id, ScriptCall<int, std::string> call) {
  AddOnly(id, std::move(call), "AddListenerIntObject");
}
void ScriptApi::AddListenerObjectLong(int id, ScriptCall<std::string, int64_t> call) {
  AddOnly(id, std::move(call), "AddListenerObjectLong");
}
void ScriptApi::AddListenerObjectBool(int id, ScriptCall<std::string, bool> call) {
  AddOnly(id, std::move(call), "AddListenerObjectBool");
}
void ScriptApi::AddListenerEnumBool(int id, ScriptCall<uint32_t, bool> call) {
  AddOnly(id, std::move(call), "AddListenerEnumBool");
}
void ScriptApi::AddListenerIntInt(int id, ScriptCall<int, int> call) { AddOnly(id, std::move(call), "AddListenerIntInt"); }
void ScriptApi::AddListenerHandleInt(int id, ScriptCall<intptr_t, int> call) {
  AddOnly(id, std::move(call), "AddListenerHandleInt");
}
void ScriptApi::AddListenerBoolIntObject(int id, ScriptCall<bool, int, std::string> call) {
  AddOnly(id, std::move(call), "AddListenerBoolIntObject");
}

void ScriptApi::Broadcast(int id) { EventMessenger::Broadcast(id, true); }
void ScriptApi::BroadcastObject(int id, net::TaggedMessage* message) {
  EventMessenger::Broadcast<net::TaggedMessage*>(id, message, true);
}

// A table whose Get has not run yet is not in the list, and it has no entries to drop.
void ScriptApi::ClearBridges() {
  for (IBridgeTable* table : Tables()) table->Clear();
}

}  // namespace kestrel::script
