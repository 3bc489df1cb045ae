/*
 * Builds the surface through which Lua scripts reach the application, and the senders that carry
 * events back. Register hooks OpenNew to script environments and opens the one that exists
 * already; Open then declares the classes, with lambdas where a call needs a lookup, a range check
 * or a copy. Session and request entries find their target at call time, and a missing target is a
 * script error, a logged drop or a fallback value. Music and message handlers are kept as script
 * references and called under a catch that logs failures. InstallEventSenders installs senders
 * that look up the script function on each call.
 */
#include "app/boot/AppBinding.h"

#include <functional>
#include <string>

#include "app/boot/AppContext.h"
#include "app/boot/MusicState.h"
#include "app/boot/BattleLoadBinding.h"
#include "app/boot/QualityBinding.h"
#include "app/boot/ReplayViewsBinding.h"
#include "app/boot/ResultScreenBinding.h"
#include "app/boot/SceneFlow.h"
#include "app/boot/ScriptEvents.h"
#include "app/reddot/TrackerBinding.h"
#include "app/session/SessionBinding.h"
#include "app/session/SessionNames.h"
#include "app/boot/UpdateState.h"
#include "app/resources/ResourceBinding.h"
#include "battle/DelayedCall.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/features/VariantSessions.h"
#include "script/binding/EngineHandles.h"
#include "core/Log.h"
#include "script/LuaCallbacks.h"
#include "script/LuaHost.h"
#include "script/binding/Binding.h"
#include "session/BattleLinkTiming.h"
#include "battle/BattleClient.h"
#include "battle/RequestSender.h"
#include "net/battle/messages/messages_world.gen.h"
#include "net/lobby/NetworkManager.h"
#include "script/LuaEnv.h"
#include "script/exports/battle_script.gen.h"
#include "script/display/DisplayBinding.h"
#include "script/reddot/RedDotBinding.h"
#include "ui/widgets/WidgetsBinding.h"
#include "wordfilter/WordFilter.h"

namespace kestrel::app {

namespace {

void OpenUpdateState(lua_State* L) {
  using script::binding::Class;
  Class<ResourceEntry>(L, "ResourceEntry")
      .Constructor<>()
      .Property("Name", &ResourceEntry::Name)
      .Property("Hash", &ResourceEntry::Hash)
      .Property("Size", &ResourceEntry::Size)
      .Property("Folder", &ResourceEntry::Folder);
  Class<ResourceList>(L, "ResourceList")
      .Constructor<>()
      .Property("Entries", &ResourceList::Entries)
      .Method("YamlText", [](const ResourceList& l) { return YamlText(l); });
  Class<ServerVersionInfo>(L, "ServerVersionInfo")
      .Constructor<>()
      .Property("Major", &ServerVersionInfo::Major)
      .Property("Minor", &ServerVersionInfo::Minor)
      .Property("Patch", &ServerVersionInfo::Patch)
      .Property("ListHash", &ServerVersionInfo::ListHash)
      .Property("Channel", &ServerVersionInfo::Channel)
      .Property("StoreAddress", &ServerVersionInfo::StoreAddress)
      .Property("VersionFileAddress", &ServerVersionInfo::VersionFileAddress)
      .Method("VersionText", &ServerVersionInfo::VersionText)
      .Method("FullText", &ServerVersionInfo::FullText)
      .Method("YamlText", [](const ServerVersionInfo& v) { return YamlText(v); });
  Class<UpdateState>(L, "UpdateState")
      .Static("GetInstance", [] { return &UpdateState::GetInstance(); })
      .Property("PackageVersion", &UpdateState::PackageVersion)
      .Property("ResourceVersion", &UpdateState::ResourceVersion)
      .Property("PackageList", &UpdateState::PackageList)
      .Property("ServerList", &UpdateState::ServerList)
      .Property("ScriptValue", &UpdateState::ScriptValue)
      .Property("NeedsExtraction", &UpdateState::NeedsExtraction)
      .Property("ServerVersion", &UpdateState::ServerVersion)
      .Property("ClientNewerThanServer", &UpdateState::ClientNewerThanServer, &UpdateState::SetClientNewer)
      .Property("StartScreenFlag", &UpdateState::StartScreenFlag)
      .Property("StartTime", &UpdateState::StartTime)
      .Method("GetCurrentVersion",
              [](const UpdateState& s) -> std::optional<ServerVersionInfo> {
                // The optional holds a copy, so a script keeps a value of its own and not a
                // pointer into UpdateState; a null pointer becomes an empty optional.
                const ServerVersionInfo* v = s.GetCurrentVersion();
                return v ? std::optional<ServerVersionInfo>(*v) : std::nullopt;
              })
      .Method("GetCurrentList",
              [](const UpdateState& s) -> std::optional<ResourceList> {
                const ResourceList* l = s.GetCurrentList();
                return l ? std::optional<ResourceList>(*l) : std::nullopt;
              })
      .Method("SetClientNewer", &UpdateState::SetClientNewer)
      .Method("IsClientNewer", &UpdateState::IsClientNewer)
      .Static("IsFolderSwitchOn", &UpdateState::IsFolderSwitchOn)
      .Static("GetRootAddressHost", &UpdateState::GetRootAddressHost);
}

// The battle request sender the network manager made; a script error without one.
battle::RequestSender& Sender() {
  // The cast gives null both when no sender exists and when the sender is of another kind, so both
  // end in the same script error. The lookup runs on each request, so a replaced sender is picked
  // up.
  auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
  if (!sender) throw std::runtime_error("RequestSender: there is no battle request sender");
  return *sender;
}

// A script's ticks as a date; out of range is a script error (not a crash).
engine::DateTime TicksToDate(int64_t ticks) {
  // The check comes before the constructor because ticks arrive as a raw script number; 0 is the
  // earliest date accepted and MaxTicks itself is still valid.
  if (ticks < 0 || ticks > engine::DateTime::MaxTicks) throw std::out_of_range("ticks outside the range of a date");
  return engine::DateTime(ticks, engine::DateTimeKind::Utc);
}

// Without a running session a script's write is logged and dropped.
template <class F>
void WithSession(F&& f) {
  // The session is looked up on each write and passed by reference, so the callback must not keep
  // it past the call.
  if (battle::BattleSession* session = battle::ActiveBattle::GetSession()) {
    f(*session);
  } else {
    Log::Error("BattleSession: no battle session is running");
  }
}
int ReadSession(int (battle::BattleSession::*get)() const, int none) {
  // Without a session the caller's fallback is returned and nothing is logged, unlike a write. The
  // getters bound below pass 1 for the value and mode A, and 0 for modes B and C.
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  return session ? (session->*get)() : none;
}

void Open(lua_State* L) {
  using script::binding::Class;
  Class<AppContext>(L, "AppContext")
      .Static("GetInstance", [] { return &AppContext::GetInstance(); })
      .Method("PostStart", &AppContext::PostStart)
      .Method("ScriptsBound", &AppContext::ScriptsBound)
      .Method("DetailLevel", [](AppContext&) { return AppContext::DetailLevel(); });
  // SwitchTo is bound twice under one name: with a target alone, or with a target and a function
  // that is moved on to the scene flow.
  Class<SceneFlow>(L, "SceneFlow")
      .Static("SwitchTo", [](int target) { SceneFlow::GetInstance().SwitchTo(target); })
      .Static("SwitchTo",
              [](int target, std::function<void()> callback) {
                SceneFlow::GetInstance().SwitchTo(target, std::move(callback));
              })
      .Static("IsLobby", &SceneFlow::IsLobby)
      .Static("Current", [] { return SceneFlow::GetInstance().current(); });
  ResourceBinding::Open(L);
  Class<MusicState>(L, "MusicState")
      .Static("Init", [](engine::Ref<engine::GameObject> instance) { MusicState::Init(instance); })
      .Static("SetEmitter", [](engine::Ref<engine::GameObject> emitter) { MusicState::SetEmitter(emitter); })
      .Static("GetEmitter", &MusicState::GetEmitter)
      .Static("SetState", &MusicState::SetState)
      .Static("GetState", &MusicState::GetState)
      .Static("PostSoundEvent", [](std::string name) { MusicState::PostSoundEvent(name); })
      .Static("AddStateChanged",
              [](script::LuaFunctionRef fn) {
                script::LuaRef ref = fn.Raw();
                // Nil is refused here, because a handler without a function would otherwise fail
                // at a later state change, far from the script that added it.
                if (ref.IsNull()) throw script::InvalidCastError("MusicState.AddStateChanged needs a function");
                MusicState::StateChanged().Add(
                    [ref](int state) {
                      // A failing script handler is logged here, so its exception does not reach
                      // the code that changes the state.
                      try {
                        script::binding::detail::CallScript<void, int>(ref, state);
                      } catch (const std::exception& e) {
                        Log::Error(std::string("music: a state handler failed: ") + e.what());
                      }
                    },
                    ref.Identity());
              })
      .Static("RemoveStateChanged", [](script::LuaFunctionRef fn) {
        // Removal goes by the identity that was passed to Add, since the wrapping lambdas cannot
        // be compared. The result goes back to the script.
        return MusicState::StateChanged().RemoveByIdentity(fn.Raw().Identity());
      });
  OpenUpdateState(L);
  // Engine enumerators (a module's Init), stepped by the script.
  Class<engine::IEnumerator>(L, "Enumerator")
      .Method("MoveNext", &engine::IEnumerator::MoveNext)
      .Method("Reset", &engine::IEnumerator::Reset);
  // Texts cross as UTF-8; ill-formed bytes become U+FFFD.
  Class<ui::WordFilter>(L, "WordFilter")
      .Constructor<>()
      .Method("Init", &ui::WordFilter::Init)
      .Method("Release", &ui::WordFilter::Release)
      .Method("EarlyUpdate", &ui::WordFilter::EarlyUpdate)
      .Method("Update", &ui::WordFilter::Update)
      .Method("LateUpdate", &ui::WordFilter::LateUpdate)
      .Method("FixedUpdate", &ui::WordFilter::FixedUpdate)
      .Method("Contains", [](const ui::WordFilter& f, std::string_view text) { return f.ContainsText(text); })
      .Method("Replace", [](const ui::WordFilter& f, std::string_view text) { return f.ReplaceText(text); });
  // Times as ticks (100 ns since 0001-01-01, UTC), the latency in milliseconds.
  using session::BattleLinkTiming;
  // Dates cross as plain integers in both directions; the setters go through TicksToDate, so a
  // negative count raises a script error before the stored time changes.
  Class<BattleLinkTiming>(L, "BattleLinkTiming")
      .Static("GetLastHeartbeatSent", [] { return BattleLinkTiming::GetInstance().GetLastHeartbeatSent().Ticks(); })
      .Static("SetLastHeartbeatSent",
              [](int64_t ticks) { BattleLinkTiming::GetInstance().SetLastHeartbeatSent(TicksToDate(ticks)); })
      .Static("GetLastSend", [] { return BattleLinkTiming::GetInstance().GetLastSend().Ticks(); })
      .Static("SetLastSend", [](int64_t ticks) { BattleLinkTiming::GetInstance().SetLastSend(TicksToDate(ticks)); })
      .Static("GetLastReceive", [] { return BattleLinkTiming::GetInstance().GetLastReceive().Ticks(); })
      .Static("SetLastReceive",
              [](int64_t ticks) { BattleLinkTiming::GetInstance().SetLastReceive(TicksToDate(ticks)); })
      .Static("GetLatency", [] { return BattleLinkTiming::GetInstance().GetLatency(); })
      .Static("SetLatency", [](int ms) { BattleLinkTiming::GetInstance().SetLatency(ms); });
  // Battle messages for the scripts: fn(id, message) runs for each received
  // message of the id that the router has no handler of its own for; message
  // is a copy (nil for a type the scripts do not know). Nil removes it.
  Class<battle::BattleClient>(L, "BattleClient")
      .Static("SetHandler", [](int64_t id, script::LuaFunctionRef fn) {
        auto* client = dynamic_cast<battle::BattleClient*>(net::NetworkManager::GetInstance().GetClient());
        if (!client) throw std::runtime_error("BattleClient.SetHandler: there is no battle client");
        // Checked before the cast: 4294967296 would otherwise wrap to id 0 and set the handler of
        // another message.
        if (id < 0 || id > UINT32_MAX) throw std::out_of_range("BattleClient.SetHandler: no such message id");
        script::LuaRef ref = fn.Raw();
        if (ref.IsNull()) {
          client->SetHandler(static_cast<uint32_t>(id), nullptr);
          return;
        }
        client->SetHandler(static_cast<uint32_t>(id), [ref](net::IBattleMessage& message) {
          // The environment is found again for each message, since it may be gone by then; in that
          // case the message is dropped without a log entry.
          script::LuaEnv* env = script::LuaEnv::FromState(ref.State());
          if (!env) return;
          try {
            // lua_call does not catch script errors itself, so push and call run inside Protected
            // and failures come out as exceptions for the catch below. The pushes go function, id,
            // message, which matches the two arguments and no results asked of lua_call.
            env->Protected([&](lua_State* S) {
              ref.Push(S);
              lua_pushinteger(S, static_cast<lua_Integer>(message.Id()));
              script::exports::PushBattleMessage(S, message);
              lua_call(S, 2, 0);
            });
          } catch (const std::exception& e) {
            // Logged and not thrown on, so a broken script handler does not interrupt the client's
            // message handling.
            Log::Error(std::string("battle: a script handler failed: ") + e.what());
          }
        });
      })
      // fn(event, start) receives the battle start 1.6 s after it arrived; nil removes it.
      .Static("SetScriptForward", [](script::LuaFunctionRef fn) {
        battle::BattleClient* client = battle::BattleClient::Current();
        if (!client) throw std::runtime_error("BattleClient.SetScriptForward: there is no battle client");
        script::LuaRef ref = fn.Raw();
        if (ref.IsNull()) {
          client->SetScriptForward(nullptr);
          return;
        }
        client->SetScriptForward([ref](const std::string& event, const net::BattleMessage1006& start) {
          // The start is handed on with a delay, so the environment that set the forward may be
          // gone by now.
          script::LuaEnv* env = script::LuaEnv::FromState(ref.State());
          if (!env) return;
          try {
            env->Protected([&](lua_State* S) {
              ref.Push(S);
              // Pushed with its length, so an event name with a zero byte inside arrives whole.
              lua_pushlstring(S, event.data(), event.size());
              script::exports::PushBattleMessage(S, start);
              lua_call(S, 2, 0);
            });
          } catch (const std::exception& e) {
            Log::Error(std::string("battle: the scripts' battle start failed: ") + e.what());
          }
        });
      });
  // The delayed calls (the scripts restart the clock at start-up) and the
  // running battle session's values the interface reads.
  Class<battle::DelayedCall>(L, "DelayedCall")
      .Constructor<>()
      .Static("Init", &battle::DelayedCall::Init)
      .Static("Update", &battle::DelayedCall::Tick)
      .Static("Run", [](std::function<void()> callback, float seconds) {
        battle::DelayedCall::Run(std::move(callback), seconds);
      });
  // The functions here are static and ask for the running session on each call, so a script holds
  // no session object that could end under it.
  Class<battle::BattleSession>(L, "BattleSession")
      .Static("IsRunning", [] { return battle::ActiveBattle::GetSession() != nullptr; })
      .Static("IsStarted", [] {
        // No session counts as not started, so scripts can ask without testing IsRunning first.
        const battle::BattleSession* session = battle::ActiveBattle::GetSession();
        return session != nullptr && session->IsStarted();
      })
      .Static("GetNow", [] { return battle::ActiveBattle::Now(); })
      .Static("SetOverrideValue", [](int v) { WithSession([v](battle::BattleSession& s) { s.SetOverrideValue(v); }); })
      .Static("SetOverrideModeA", [](int v) { WithSession([v](battle::BattleSession& s) { s.SetOverrideModeA(v); }); })
      .Static("SetOverrideModeB", [](int v) { WithSession([v](battle::BattleSession& s) { s.SetOverrideModeB(v); }); })
      .Static("SetOverrideModeC", [](int v) { WithSession([v](battle::BattleSession& s) { s.SetOverrideModeC(v); }); })
      .Static("GetOverrideValue", [] { return ReadSession(&battle::BattleSession::GetOverrideValue, 1); })
      .Static("GetOverrideModeA", [] { return ReadSession(&battle::BattleSession::GetOverrideModeA, 1); })
      .Static("GetOverrideModeB", [] { return ReadSession(&battle::BattleSession::GetOverrideModeB, 0); })
      .Static("GetOverrideModeC", [] { return ReadSession(&battle::BattleSession::GetOverrideModeC, 0); })
      .Static("SetLayoutId", [](int id) { battle::BattleSession::SetUnitLayout(id); })
      .Static("SetSideTwoLayoutId", [](int id) { battle::BattleSession::SetSideTwoLayout(id); });
  // The variant sessions' numbers for the selected variant and the battle manager's view, and the mark query.
  Class<settings::VariantBattleSession>(L, "VariantBattleSession")
      .Static("ForwardToVariant", [](int v) { settings::VariantBattleSession::ForwardToVariant(v); })
      .Static("ForwardToView", [](int v) { settings::VariantBattleSession::ForwardToView(v); })
      .Static("IsSelectedVariantMarked", [] { return settings::VariantBattleSession::IsSelectedVariantMarked(); });
  // The battle requests the scripts send (match flow and login).
  Class<battle::RequestSender>(L, "RequestSender")
      .Static("SendMessage600", [](int kind) { Sender().SendMessage600(kind); })
      .Static("SendMessage640", [](int64_t value, engine::Vector3 a, engine::Vector3 b, int kind) {
        Sender().SendMessage640(static_cast<uint32_t>(value), a, b, kind);
      })
      .Static("SendMessage1197", [] { Sender().SendMessage1197(); })
      .Static("SendMessage1005", [](int64_t value, std::string text) {
        // The cast keeps all 64 bits, so a value above the signed range travels as a negative
        // script number: -1 is sent as 18446744073709551615.
        Sender().SendMessage1005(static_cast<uint64_t>(value), text);
      });
  Class<Log>(L, "AppLog")
      .Static("Notice", [](std::string text) { Log::Notice(text); })
      .Static("Error", [](std::string text) { Log::Error(text); });
  // The other modules' bindings go onto the same state, so a new environment gets them in the same
  // pass.
  OpenSessionBinding(L);
  script::OpenRedDotBinding(L);
  script::OpenDisplayBinding(L);
  OpenTrackerBinding(L);
  ui::OpenWidgetsBinding(L);
  OpenQualityBinding(L);
  OpenBattleLoadBinding(L);
  OpenReplayViewsBinding(L);
  OpenResultScreenBinding(L);
}

// Holds the state that was opened last, in a static made on first use. It is compared, and not
// used to reach Lua.
lua_State*& Opened() {
  static lua_State* opened = nullptr;
  return opened;
}

void OpenNew(lua_State* L) {
  // Register compares against this to avoid declaring the classes twice on one state.
  Opened() = L;
  Open(L);
}

// The name comes first and is followed by the values in order: name x with values a and b gives
// three arguments.
script::LuaArgs ToArgs(std::string_view name, const std::vector<std::string>& values) {
  script::LuaArgs args{script::LuaValue(name)};
  for (const std::string& v : values) args.emplace_back(v);
  return args;
}

// Looks at the first result alone; a function that returns nothing counts as false.
bool Truthy(const script::LuaArgs& r) { return !r.empty() && r[0].Truthy(); }

}  // namespace

void AppBinding::Register() {
  static bool added = false;
  // Holds for the whole process: the context's Init calls Register again on a second launch, and a
  // second hook would open each new environment twice.
  if (!added) {
    added = true;
    script::binding::OnEveryEnv(OpenNew);
  }
  // The environment that exists already (created before the context's Init).
  lua_State* L = script::LuaHost::GetInstance().State();
  // Skipped when the hook or an earlier Register has opened this state already.
  if (L && Opened() != L) OpenNew(L);
}

script::LuaValue AppBinding::ContextValue(AppContext& context) {
  script::LuaEnv* env = script::LuaHost::GetInstance().GetEnv();
  if (!env) return {};
  // Declared outside the protected call so that it survives it; the value is taken from the top of
  // the stack and then popped, which leaves the stack as it was.
  script::LuaRef ref;
  env->Protected([&](lua_State* L) {
    script::binding::Stack<AppContext*>::Push(L, &context);
    ref = script::LuaRef::FromStack(L, -1);
    lua_pop(L, 1);
  });
  return script::LuaValue(ref);
}

void AppBinding::InstallEventSenders() {
  ScriptEvents::SetSender([](std::string_view function, std::string_view name, const std::string* value) {
    // Found again on each event, so a reloaded script function is used at once. A missing function
    // gives false, the same as a function that answers false.
    std::shared_ptr<script::LuaFunctionRef> fn = script::ScriptEvents::GetFunction(function);
    if (!fn || fn->IsNull()) return false;
    script::LuaArgs args;
    // Empty names and null values are left out and not sent as nil, so positions shift: no name
    // with value v calls the function with v as its first argument.
    if (!name.empty()) args.emplace_back(name);
    if (value) args.emplace_back(*value);
    return Truthy(fn->Call(args));
  });
  ScriptNotifier::SetSender([](std::string_view function, std::string_view name, const std::vector<std::string>& values) {
    std::shared_ptr<script::LuaTableRef> table = script::LuaHost::GetInstance().GetTable(script::LuaCallbacks::kNotifyTable);
    if (!table || table->IsNull()) return false;
    std::shared_ptr<script::LuaFunctionRef> fn = table->GetFunction(function);
    if (!fn || fn->IsNull()) return false;
    // Unlike the event sender above, the name is passed even when it is empty, so the values start
    // at the second argument.
    return Truthy(fn->Call(ToArgs(name, values)));
  });
  // Looked up on each call: a reloaded script environment replaces the table.
  ScriptNotifier::SetInvokeTarget([] {
    std::shared_ptr<script::LuaFunctionRef> fn =
        script::LuaCallbacks::GetCallFunction(ScriptNotifier::kLanguageChangedFunction);
    // The result is dropped, and a missing function is no error.
    if (fn && !fn->IsNull()) fn->Call({});
  });
}

}  // namespace kestrel::app
