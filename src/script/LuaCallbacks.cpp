/*
 * Calls script functions and tables by fixed names on behalf of the engine. Init looks them all up
 * and stores them in one shared Entries object, then runs the registered hooks; the other methods
 * read from there. How a missing function is treated depends on the path: Need throws when nothing
 * was bound, while Defined and the direct checks let the caller go on with false, an empty result
 * or no call. Completion callbacks are wrapped as Lua functions and passed as the last argument.
 */
#include "script/LuaCallbacks.h"

#include <lua.hpp>

#include <array>

#include "core/Log.h"
#include "script/LuaEnv.h"
#include "script/LuaHost.h"

namespace kestrel::script {
namespace {

struct Entries {
  std::array<std::shared_ptr<LuaFunctionRef>, 17> functions;
  std::shared_ptr<LuaFunctionRef> itemAction, itemCheck, logCount, query, dispatch, viewCommand;
  std::shared_ptr<LuaFunctionRef> bonusHidden, resultLists, queryPlayer, playerAction, rankDetail;
  std::shared_ptr<LuaFunctionRef> endActionFlag, endAction, bindAccount, accountTypes;
  std::shared_ptr<LuaTableRef> events, notify;
  std::vector<std::pair<int, std::function<void()>>> hooks;
  int nextHook = 1;
  std::function<int()> currentObjectState;
  std::function<bool()> firstGameFlag;
};

// Built on first use, so hooks and state providers can be registered before Init has run.
Entries& E() {
  static Entries e;
  return e;
}

// Entries are numbered from 1 to 17 here but from 0 in the array: Need(5) reads functions[4]. Only
// the pointer is tested, so after Init a function the scripts lack passes this check as a
// reference holding nothing.
LuaFunctionRef& Need(size_t entry) {
  auto& f = E().functions[entry - 1];
  if (!f) throw NullReferenceError(std::string("script callback '") + LuaCallbacks::kFunctionNames[entry - 1] +
                                   "' used before the callbacks were bound");
  return *f;
}
LuaFunctionRef& Need(const std::shared_ptr<LuaFunctionRef>& f, const char* what) {
  if (!f) throw NullReferenceError(std::string("script callback '") + what + "' used before the callbacks were bound");
  return *f;
}

// The strict reading: no result at all is an error here, whereas TrueAnswer takes it as false.
bool FirstAsBoolean(const LuaArgs& r) {
  if (r.empty()) throw IndexError("the script function returned no result");
  return r[0].AsBoolean();
}

// Without an environment or a callback the script gets an empty value in this place. Otherwise the
// Lua function owns `done`, which therefore lives as long as that function does; it returns
// nothing to the script.
LuaValue Callback(CompletionCallback done) {
  LuaEnv* env = LuaHost::GetInstance().GetEnv();
  if (!env || !done) return {};
  return LuaValue(env->NewFunction([done = std::move(done)](const LuaArgs& args) {
    done(args);
    return LuaArgs{};
  }));
}

// Tells three cases apart: no function or a result that is not a table gives no list, an empty
// table gives an empty list, and a missing result or an element of the wrong type throws.
std::optional<std::vector<std::string>> StringList(LuaFunctionRef* f) {
  // A script that defines no such function has no list: the caller's neutral answer.
  if (!f || f->IsNull()) return std::nullopt;
  LuaArgs r = f->Call({});
  if (r.empty()) throw IndexError("the script function returned no result");
  if (!r[0].IsTable()) return std::nullopt;
  const LuaRef& t = r[0].AsRef();
  LuaEnv* env = LuaEnv::FromState(t.State());
  std::vector<std::string> out;
  // Carries the type of a bad element out of the protected block, so the exception is thrown only
  // after that block has ended.
  std::string bad;
  env->Protected([&](lua_State* L) {
    t.Push(L);
    lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, -1));
    out.reserve(static_cast<size_t>(n));
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_rawgeti(L, -1, i);
      LuaValue v = LuaValue::FromStack(L, -1);
      // The value has to be read before the pop, and the pop has to come before the next round,
      // which expects the table on top at -1.
      lua_pop(L, 1);
      if (v.IsNil()) {
        // A nil inside the length becomes an empty string, so later entries keep their positions:
        // "a", nil, "c" with length 3 gives "a", "", "c".
        out.emplace_back();
      } else if (v.IsString()) {
        out.push_back(v.AsString());
      } else {
        bad = v.Describe();
        return;
      }
    }
  });
  if (!bad.empty()) throw InvalidCastError("a " + bad + " element in a text list");
  return out;
}

}  // namespace

void LuaCallbacks::Init() {
  LuaHost& host = LuaHost::GetInstance();
  Entries& e = E();
  for (size_t i = 0; i < e.functions.size(); ++i) {
    auto f = host.GetFunction(kFunctionNames[i]);
    // Replaces a missing function with a reference holding nothing, which keeps null free to mean
    // "not bound yet".
    e.functions[i] = f ? f : std::make_shared<LuaFunctionRef>();
  }
  auto table = [&](const char* name) {
    auto t = host.GetTable(name);
    return t ? t : std::make_shared<LuaTableRef>();
  };
  auto member = [](const std::shared_ptr<LuaTableRef>& t, const char* name) {
    // A missing table leaves its members as references holding nothing.
    return t->IsNull() ? std::make_shared<LuaFunctionRef>() : t->GetFunction(name);
  };
  auto items = table(kItemTable);
  e.itemAction = member(items, kItemActionMember);
  e.itemCheck = member(items, kItemCheckMember);
  e.logCount = member(table(kLogTable), kLogMember);
  e.events = table(kEventsTable);
  e.notify = table(kNotifyTable);
  e.query = host.GetFunction(kQueryFunction);
  e.dispatch = host.GetFunction(kDispatchFunction);
  e.viewCommand = host.GetFunction(kViewCommandFunction);
  e.bonusHidden = host.GetFunction(kBonusHiddenFunction);
  e.resultLists = host.GetFunction(kResultListsFunction);
  e.queryPlayer = host.GetFunction(kQueryPlayerFunction);
  e.playerAction = host.GetFunction(kPlayerActionFunction);
  e.rankDetail = host.GetFunction(kRankDetailFunction);
  e.endActionFlag = host.GetFunction(kEndActionFlagFunction);
  e.endAction = host.GetFunction(kEndActionFunction);
  e.bindAccount = host.GetFunction(kBindAccountFunction);
  e.accountTypes = host.GetFunction(kAccountTypesFunction);
  // Runs over a copy, because a hook may add or remove hooks and would otherwise invalidate the
  // loop. One removed during the run can still be called this time; one added waits for the next
  // Init. The hooks come last so that they find every entry filled.
  auto hooks = e.hooks;
  for (const auto& [token, hook] : hooks) hook();
}

// Does not call the hook now: added after Init, it first runs at the next Init. Tokens count up
// from 1 and a removed one is not given out again.
int LuaCallbacks::AddInitHook(std::function<void()> hook) {
  Entries& e = E();
  const int token = e.nextHook++;
  e.hooks.emplace_back(token, std::move(hook));
  return token;
}

bool LuaCallbacks::RemoveInitHook(int token) {
  auto& hooks = E().hooks;
  for (auto it = hooks.begin(); it != hooks.end(); ++it) {
    if (it->first == token) {
      hooks.erase(it);
      return true;
    }
  }
  return false;
}

// Replaces both providers at once. Either may be empty, and CheckState then leaves out that
// condition.
void LuaCallbacks::SetStateProviders(std::function<int()> currentObjectState, std::function<bool()> firstGameFlag) {
  E().currentObjectState = std::move(currentObjectState);
  E().firstGameFlag = std::move(firstGameFlag);
}

// Packs the values into one Lua table counted from 1: {a, b} becomes t[1] = a and t[2] = b. A nil
// value leaves a gap, so the script cannot rely on the length operator when nils are possible.
// Without an environment the result is an empty value, not a table.
LuaValue LuaCallbacks::ArrayOf(const LuaArgs& values) {
  LuaEnv* env = LuaHost::GetInstance().GetEnv();
  if (!env) return {};
  LuaRef t = env->NewTable();
  env->Protected([&](lua_State* L) {
    t.Push(L);
    for (size_t i = 0; i < values.size(); ++i) {
      values[i].Push(L);
      lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
  });
  return LuaValue(t);
}

LuaArgs LuaCallbacks::OpenView(const LuaValue& viewKey, int layer, const LuaArgs& extra) {
  return Need(1).Call({viewKey, layer, ArrayOf(extra)});
}

// True says only that the function was there and was called; what the script returns is dropped.
bool LuaCallbacks::Dispatch(std::string_view name, const LuaArgs& values) {
  const auto& f = E().dispatch;
  if (!f || f->IsNull()) return false;
  f->Call({LuaValue(name), ArrayOf(values)});
  return true;
}

bool LuaCallbacks::SendViewCommand(const LuaValue& viewKey, std::string_view name, const LuaArgs& values) {
  const auto& f = E().viewCommand;
  if (!f || f->IsNull()) return false;
  f->Call({viewKey, LuaValue(name), ArrayOf(values)});
  return true;
}

void LuaCallbacks::PushText(const LuaValue& value) { Need(2).Call({value}); }

bool LuaCallbacks::QueryFlag(const LuaValue& value) { return FirstAsBoolean(Need(3).Call({value})); }

// Handed out unchecked: null before Init, and possibly a reference holding nothing after it.
std::shared_ptr<LuaFunctionRef> LuaCallbacks::GameNotifyFunction() { return E().functions[3]; }

void LuaCallbacks::RoomNotify(const LuaValue& a, const LuaValue& b, const LuaValue& c) { Need(5).Call({a, b, c}); }

LuaArgs LuaCallbacks::CallWithCallback(const LuaValue& value, CompletionCallback done) {
  // Need comes first, so an unbound entry throws before a Lua function is created for the
  // callback.
  auto& f = Need(6);
  return f.Call({value, Callback(std::move(done))});
}

void LuaCallbacks::NotifyEnum(int64_t enumValue, const LuaValue& a, const LuaValue& b) {
  Need(7).Call({enumValue, a, b});
}

bool LuaCallbacks::QueryState() { return FirstAsBoolean(Need(8).Call({})); }

void LuaCallbacks::CallWith3AndCallback(const LuaValue& a, const LuaValue& b, const LuaValue& c,
                                        CompletionCallback done) {
  auto& f = Need(9);
  f.Call({a, b, c, Callback(std::move(done))});
}

void LuaCallbacks::CallWithCallbackOnly(CompletionCallback done) {
  auto& f = Need(10);
  f.Call({Callback(std::move(done))});
}

void LuaCallbacks::CallWith2IntsAndCallback(int a, int b, CompletionCallback done) {
  auto& f = Need(11);
  f.Call({a, b, Callback(std::move(done))});
}

void LuaCallbacks::NotifyIfPresent(const LuaValue& value) {
  if (auto& f = E().functions[11]) f->Call({value});
}

LuaRef LuaCallbacks::GetResultTable(const std::string& tableName) {
  auto& f = E().functions[12];
  if (!f) return {};
  LuaArgs r = f->Call({tableName});
  if (r.empty() || !r[0].IsTable()) return {};
  return r[0].AsRef();
}

// Leaves `results` untouched when it returns false.
bool LuaCallbacks::InvokeRaw(LuaArgs& results, const LuaValue& target, int64_t value, const LuaValue& extra) {
  const auto& f = E().query;
  if (!f || f->IsNull()) return false;
  results = f->Call({target, value, extra});
  return true;
}

// `present` separates an unbound entry from a script that returned nothing, as both give an empty
// result. It is written on every call, so it must not be null.
LuaArgs LuaCallbacks::QueryValueRaw(bool* present, const std::string& tableName, int64_t rowKey,
                                    const std::string& field) {
  auto& f = E().functions[13];
  *present = f != nullptr;
  if (!f) return {};
  return f->Call({tableName, rowKey, field});
}

void LuaCallbacks::NotifyWithTable(const LuaTableRef& table) { Need(15).Call({LuaValue(table.RawTable())}); }

std::optional<std::vector<std::string>> LuaCallbacks::GetStringList() { return StringList(E().functions[15].get()); }

std::optional<std::vector<std::string>> LuaCallbacks::GetStringList2() { return StringList(E().functions[16].get()); }

// The id travels as decimal text: 42 arrives as "42", which in Lua is a different table key from
// the number 42.
void LuaCallbacks::ItemAction(int64_t id) {
  Need(E().itemAction, kItemActionMember).Call({std::to_string(id), kItemActionText});
}

bool LuaCallbacks::ItemCheck(int64_t id) {
  return FirstAsBoolean(Need(E().itemCheck, kItemCheckMember).Call({std::to_string(id)}));
}

void LuaCallbacks::ReportLogCount(const LuaValue& count) {
  Need(E().logCount, kLogMember).Call({count, LuaValue()});
}

std::shared_ptr<LuaFunctionRef> LuaCallbacks::EventsFunction(std::string_view name) {
  if (!E().events || name.empty()) return nullptr;
  return E().events->GetFunction(name);
}

// An empty name or a missing table gives null before any lookup is made.
std::shared_ptr<LuaFunctionRef> LuaCallbacks::GetCallFunction(std::string_view name) {
  if (!E().notify || E().notify->IsNull() || name.empty()) return nullptr;
  return E().notify->GetFunction(name);
}

// The id goes into the table first, so a pair with the same key replaces it, and a pair with a nil
// value removes its key. Without an environment MakeIdTable has already logged the error and
// nothing is sent.
void LuaCallbacks::SendEventPairs(int eventId, std::initializer_list<std::pair<LuaValue, LuaValue>> pairs) {
  std::shared_ptr<LuaTableRef> table;
  if (!MakeIdTable(eventId, table)) return;
  LuaEnv* env = LuaEnv::FromState(table->RawTable().State());
  env->Protected([&](lua_State* L) {
    table->RawTable().Push(L);
    for (const auto& [key, value] : pairs) {
      if (key.IsNil()) continue;  // a nil key cannot be stored
      key.Push(L);
      value.Push(L);
      // Takes key and value off the stack, so the table is on top again for the next pair.
      lua_settable(L, -3);
    }
  });
  const auto& f = E().functions[14];  // NotifyWithTable
  // Uses the same entry as NotifyWithTable but without Need, so an event sent before Init is
  // dropped instead of throwing.
  if (f && !f->IsNull()) f->Call({LuaValue(table->RawTable())});
  table->Dispose();
}

bool LuaCallbacks::MakeIdTable(int64_t id, std::shared_ptr<LuaTableRef>& table) {
  LuaEnv* env = LuaHost::GetInstance().GetEnv();
  if (!env) {
    // Clears the caller's pointer, so a table from an earlier call cannot be mistaken for this
    // one's.
    table = nullptr;
    Log::Error(kNoEnvError);
    return false;
  }
  LuaRef t = env->NewTable();
  env->Protected([&](lua_State* L) {
    t.Push(L);
    lua_pushinteger(L, id);
    lua_setfield(L, -2, kIdKey);
  });
  table = std::make_shared<LuaTableRef>(t);
  return true;
}

namespace {
/// The function when the scripts define it.
LuaFunctionRef* Defined(const std::shared_ptr<LuaFunctionRef>& f) { return f && !f->IsNull() ? f.get() : nullptr; }

// Only a real boolean true counts. A script returning 1 or "true" gets false here, although Lua
// itself treats both as true.
bool TrueAnswer(const LuaArgs& r) { return !r.empty() && r[0].IsBoolean() && r[0].AsBoolean(); }
}  // namespace

// Without the script function the bonus counts as not hidden.
bool LuaCallbacks::IsBonusHidden() {
  LuaFunctionRef* f = Defined(E().bonusHidden);
  return f && TrueAnswer(f->Call({}));
}

// When the scripts define no such function, `done` is dropped without being called, unlike in
// RunEndAction, so nothing may depend on it running.
void LuaCallbacks::SubmitResultLists(const LuaValue& stamp, const LuaValue& firstSide, const LuaValue& secondSide,
                                     CompletionCallback done) {
  if (LuaFunctionRef* f = Defined(E().resultLists)) f->Call({stamp, firstSide, secondSide, Callback(std::move(done))});
}

bool LuaCallbacks::GetEndActionFlag() {
  LuaFunctionRef* f = Defined(E().endActionFlag);
  return f && TrueAnswer(f->Call({}));
}

void LuaCallbacks::RunEndAction(CompletionCallback done) {
  if (LuaFunctionRef* f = Defined(E().endAction)) {
    f->Call({Callback(std::move(done))});
    return;
  }
  // Without the scripts' action nothing would ever complete it: what waits for it goes on at once.
  Log::Warning(std::string("scripts: no ") + kEndActionFunction + "; the battle end's action completes at once");
  // Passes an empty argument list, so `done` has to cope with having no results.
  if (done) done({});
}

// `done` hears true only for a boolean true from the script; no result or any other value counts
// as a failed bind. Without the script function it is not called at all, and the log entry is the
// only sign.
void LuaCallbacks::BindAccount(const std::string& type, std::function<void(bool)> done) {
  LuaFunctionRef* f = Defined(E().bindAccount);
  if (!f) {
    Log::Error(std::string("scripts: no ") + kBindAccountFunction + " to bind " + type);
    return;
  }
  // The wrapper itself is never empty, so the script gets a function even when the caller passed
  // no `done`; that is why `done` is tested inside.
  f->Call({type, Callback([done = std::move(done)](const LuaArgs& results) {
            if (done) done(!results.empty() && TrueAnswer(results));
          })});
}

// Defined turns a reference holding nothing into null, which StringList answers with no list.
std::optional<std::vector<std::string>> LuaCallbacks::GetAccountTypes() { return StringList(Defined(E().accountTypes)); }

bool LuaCallbacks::QueryPlayer(int64_t playerId) {
  LuaFunctionRef* f = Defined(E().queryPlayer);
  return f && TrueAnswer(f->Call({playerId}));
}

void LuaCallbacks::RunPlayerAction(int64_t playerId, std::string_view action) {
  if (LuaFunctionRef* f = Defined(E().playerAction)) f->Call({playerId, LuaValue(action)});
}

void LuaCallbacks::ShowRankDetail(int rank, int stars, CompletionCallback done) {
  if (LuaFunctionRef* f = Defined(E().rankDetail)) f->Call({rank, stars, Callback(std::move(done))});
}

// With no providers set the answer is true. A state of 5 gives false without asking the second
// provider; with any other state, say 3, the answer is false only when the flag is set.
bool LuaCallbacks::CheckState() {
  const Entries& e = E();
  if (e.currentObjectState && e.currentObjectState() == 5) return false;
  return !(e.firstGameFlag && e.firstGameFlag());
}

}  // namespace kestrel::script
