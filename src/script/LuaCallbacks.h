#pragma once
// The script functions and tables the game calls again and again, fetched
// once by Init right after the boot chunk has defined them, each behind a
// typed wrapper. Before Init every entry is empty: most wrappers then raise
// NullReferenceError, while the ones with a neutral value (QueryValue,
// NotifyIfPresent, GetResultTable, GetStringList(2), the two table lookups)
// return it. After Init no entry is empty: a name the scripts did not define
// is a reference holding nothing, and using it raises.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "script/LuaError.h"
#include "script/LuaRefs.h"
#include "script/LuaValue.h"

namespace kestrel::script {

/// What a script calls when an asynchronous request completes.
using CompletionCallback = std::function<void(const LuaArgs& results)>;

class LuaCallbacks {
 public:
  // The script-side names; the scripts define them.
  static constexpr const char* kFunctionNames[17] = {
      "OpenView",          "PushText",          "QueryFlag",       "OnGameNotify",         "OnRoomNotify",
      "CallWithCallback",  "OnEnum",            "QueryState",      "CallWith3AndCallback", "CallWithCallbackOnly",
      "CallWith2Ints",     "NotifyIfPresent",   "GetResultTable",  "QueryValue",           "NotifyWithTable",
      "GetStringList",     "GetStringList2"};
  static constexpr const char* kItemTable = "ItemHooks";
  static constexpr const char* kItemActionMember = "OnItemAction";
  static constexpr const char* kItemCheckMember = "CanUseItem";
  static constexpr const char* kItemActionText = "use";
  static constexpr const char* kLogTable = "LogHooks";
  static constexpr const char* kLogMember = "OnLogCount";
  static constexpr const char* kEventsTable = "ScriptEvents";
  static constexpr const char* kNotifyTable = "ScriptNotify";
  static constexpr const char* kIdKey = "id";
  /// The query function of Invoke<T>, called with (target, value, extra).
  static constexpr const char* kQueryFunction = "InvokeQuery";
  static constexpr const char* kNoEnvError = "cannot make a script id table: the script environment does not exist";
  /// The dispatcher, called with (name, array of values), and the view-command function (view key, name, array).
  static constexpr const char* kDispatchFunction = "Dispatch";
  static constexpr const char* kViewCommandFunction = "SendViewCommand";
  /// The match result's script functions (globals of these names).
  static constexpr const char* kBonusHiddenFunction = "IsBonusHidden";
  static constexpr const char* kResultListsFunction = "SubmitResultLists";
  static constexpr const char* kQueryPlayerFunction = "QueryPlayer";
  static constexpr const char* kPlayerActionFunction = "RunPlayerAction";
  static constexpr const char* kRankDetailFunction = "ShowRankDetail";
  static constexpr const char* kEndActionFlagFunction = "GetEndActionFlag";
  static constexpr const char* kEndActionFunction = "RunEndAction";
  static constexpr const char* kBindAccountFunction = "BindAccount";
  static constexpr const char* kAccountTypesFunction = "GetAccountTypes";

  /// Fetches every entry through LuaHost, then runs the init hooks in order.
  static void Init();
  /// Further parts fetch their own script functions when Init runs. Returns a
  /// token for RemoveInitHook; a hook that captures a shorter-lived owner must
  /// be removed before the owner goes.
  static int AddInitHook(std::function<void()> hook);
  static bool RemoveInitHook(int token);
  /// The parts CheckState consults (current-object state, game flag).
  static void SetStateProviders(std::function<int()> currentObjectState, std::function<bool()> firstGameFlag);

  static LuaArgs OpenView(const LuaValue& viewKey, int layer, const LuaArgs& extra);
  /// The dispatcher with the name and the values as one array; false (nothing
  /// called) while the scripts define none.
  static bool Dispatch(std::string_view name, const LuaArgs& values);
  /// A command for one view; false while the scripts define no view-command function.
  static bool SendViewCommand(const LuaValue& viewKey, std::string_view name, const LuaArgs& values);
  /// A new script array of the values; nil without a script environment.
  static LuaValue ArrayOf(const LuaArgs& values);
  static void PushText(const LuaValue& value);
  static bool QueryFlag(const LuaValue& value);
  // The match result's calls: each does nothing (or answers false) while the
  // scripts define no such function, and a bool answer other than true is false.
  /// Whether the result's bonus information is hidden.
  static bool IsBonusHidden();
  /// The result's two sides' entries with their time stamp.
  static void SubmitResultLists(const LuaValue& stamp, const LuaValue& firstSide, const LuaValue& secondSide,
                                CompletionCallback done);
  static bool QueryPlayer(int64_t playerId);
  static void RunPlayerAction(int64_t playerId, std::string_view action);
  static void ShowRankDetail(int rank, int stars, CompletionCallback done);
  /// The rank detail may open: CheckState (not while the current object's state is 5 or the game's first flag is set).
  static bool IsRankDetailAllowed() { return CheckState(); }
  /// The battle end's script action: its flag, whether it may run (as the rank detail), and running it.
  static bool GetEndActionFlag();
  static bool IsEndActionAllowed() { return CheckState(); }
  static void RunEndAction(CompletionCallback done);
  /// Starts binding a sign-in account type; the scripts call `done` with the outcome (a missing function is logged).
  static void BindAccount(const std::string& type, std::function<void(bool)> done);
  /// The account types the scripts offer, in order; none without the function or a table.
  static std::optional<std::vector<std::string>> GetAccountTypes();
  /// Entry 4, called by the game flow's notification function.
  static std::shared_ptr<LuaFunctionRef> GameNotifyFunction();
  static void RoomNotify(const LuaValue& a, const LuaValue& b, const LuaValue& c);
  static LuaArgs CallWithCallback(const LuaValue& value, CompletionCallback done);
  static void NotifyEnum(int64_t enumValue, const LuaValue& a, const LuaValue& b);
  static bool QueryState();
  static void CallWith3AndCallback(const LuaValue& a, const LuaValue& b, const LuaValue& c, CompletionCallback done);
  static void CallWithCallbackOnly(CompletionCallback done);
  static void CallWith2IntsAndCallback(int a, int b, CompletionCallback done);
  static void NotifyIfPresent(const LuaValue& value);
  /// The first result when it is a table, else an empty reference.
  static LuaRef GetResultTable(const std::string& tableName);
  /// The configuration value: `fallback` before Init or with no results,
  /// nullopt for nil, InvalidCastError for another type.
  template <class T>
  static std::optional<T> QueryValue(const std::string& tableName, int64_t rowKey, const std::string& field,
                                     std::optional<T> fallback);
  static void NotifyWithTable(const LuaTableRef& table);
  static std::optional<std::vector<std::string>> GetStringList();
  static std::optional<std::vector<std::string>> GetStringList2();
  static void ItemAction(int64_t id);
  static bool ItemCheck(int64_t id);
  static void ReportLogCount(const LuaValue& count);
  /// A function of the notify table (kNotifyTable); null before Init, while
  /// the scripts define no such table, or for an empty name.
  static std::shared_ptr<LuaFunctionRef> GetCallFunction(std::string_view name);

  /// A new table holding `id` under kIdKey; false (and an error log) without an environment.
  static bool MakeIdTable(int64_t id, std::shared_ptr<LuaTableRef>& table);
  static bool CheckState();

  /// Script event `eventId` through the NotifyWithTable function: a new id
  /// table, the pairs stored in order, one call with {table}, then the table
  /// is released. Without an environment the error is logged and nothing is
  /// called; before Init, or when the scripts lack the function, nothing is called.
  static void SendEvent(int eventId) { SendEventPairs(eventId, {}); }
  template <class T>
  static void SendEvent(int eventId, const LuaValue& key, const T& value) {
    SendEventPairs(eventId, {{key, LuaValue(value)}});
  }
  template <class T1, class T2>
  static void SendEvent(int eventId, const LuaValue& key1, const T1& value1, const LuaValue& key2,
                        const T2& value2) {
    SendEventPairs(eventId, {{key1, LuaValue(value1)}, {key2, LuaValue(value2)}});
  }
  static void SendEventPairs(int eventId, std::initializer_list<std::pair<LuaValue, LuaValue>> pairs);

  /// The query function's first result as a T. `fallback` when the scripts
  /// define no query function or it returns nothing; for numbers and booleans
  /// also when the first result is nil. Strict: a first result of another
  /// kind raises InvalidCastError. Reference forms: LuaRef (nil gives an empty
  /// reference), std::optional<std::string> (nil gives nullopt), LuaValue (as is).
  template <class T>
  static T Invoke(const LuaValue& target, int64_t value, const LuaValue& extra, T fallback);

  /// For ScriptEvents: entry 21.
  static std::shared_ptr<LuaFunctionRef> EventsFunction(std::string_view name);

 private:
  /// False (nothing called) when the query function is missing.
  static bool InvokeRaw(LuaArgs& results, const LuaValue& target, int64_t value, const LuaValue& extra);
  static LuaArgs QueryValueRaw(bool* present, const std::string& tableName, int64_t rowKey, const std::string& field);
};

/// Script event functions looked up by name in the events table.
class ScriptEvents {
 public:
  /// Null before Init or for an empty name.
  static std::shared_ptr<LuaFunctionRef> GetFunction(std::string_view name) { return LuaCallbacks::EventsFunction(name); }
};

template <class T>
std::optional<T> LuaCallbacks::QueryValue(const std::string& tableName, int64_t rowKey, const std::string& field,
                                          std::optional<T> fallback) {
  bool present = false;
  LuaArgs r = QueryValueRaw(&present, tableName, rowKey, field);
  if (!present || r.empty()) return fallback;
  const LuaValue& v = r[0];
  if (v.IsNil()) return std::nullopt;
  if constexpr (std::is_same_v<T, bool>) {
    return v.AsBoolean();
  } else if constexpr (std::is_integral_v<T>) {
    return static_cast<T>(v.AsInteger());
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(v.AsNumber());
  } else if constexpr (std::is_same_v<T, std::string>) {
    return v.AsString();
  } else {
    static_assert(std::is_same_v<T, LuaValue>, "QueryValue reads booleans, numbers, strings or values");
    return v;
  }
}

template <class T>
T LuaCallbacks::Invoke(const LuaValue& target, int64_t value, const LuaValue& extra, T fallback) {
  LuaArgs r;
  if (!InvokeRaw(r, target, value, extra) || r.empty()) return fallback;
  const LuaValue& v = r[0];
  if constexpr (std::is_same_v<T, LuaValue>) {
    return v;
  } else if constexpr (std::is_same_v<T, LuaRef>) {
    if (v.IsNil()) return LuaRef();
    return v.AsRef();
  } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
    if (v.IsNil()) return std::nullopt;
    return v.AsString();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (v.IsNil()) return fallback;
    return v.AsBoolean();
  } else if constexpr (std::is_integral_v<T>) {
    if (v.IsNil()) return fallback;
    return static_cast<T>(v.AsInteger());
  } else {
    static_assert(std::is_floating_point_v<T>, "Invoke reads booleans, numbers, texts, references or values");
    if (v.IsNil()) return fallback;
    return static_cast<T>(v.AsNumber());
  }
}

}  // namespace kestrel::script
