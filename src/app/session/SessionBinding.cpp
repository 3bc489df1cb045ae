/*
 * Registers the session layer's C++ classes with a Lua state so that scripts can call them.
 * OpenSessionBinding is the way in: it runs the group openers on one lua_State and then binds the
 * remaining classes itself. Nearly all entries are static functions whose lambdas look up a
 * singleton, or the context's team registry, at call time, so the state stays on the C++ side and
 * scripts pass plain values or messages. Callbacks run the other way: a Lua function is wrapped in
 * a C++ callable and stored, so the Lua state must still be open whenever the owner calls it.
 */
#include "app/session/SessionBinding.h"

#include <any>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/boot/AppContext.h"
#include "app/GameFlow.h"
#include "app/session/ConfirmRoster.h"
#include "app/session/ErrorCodeHints.h"
#include "app/session/LobbyEndpoint.h"
#include "app/session/LobbyDataManagers.h"
#include "app/session/LobbyLatency.h"
#include "app/session/MatchRequestSnapshot.h"
#include "app/session/Ranking.h"
#include "app/session/LoginManager.h"
#include "app/session/PartySlots.h"
#include "app/session/ScriptFunction.h"
#include "app/session/SessionNames.h"
#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "net/battle/messages/messages_world.gen.h"
#include "net/lobby/LobbyProtocolTable.h"
#include "net/lobby/lobby.gen.h"
#include "core/Log.h"
#include "script/LuaRefs.h"
#include "script/ScriptDataManagers.h"
#include "script/binding/Binding.h"
#include "util/TeamRegistry.h"

namespace kestrel::app {

namespace {

// This and the four accessors after Kept keep the bound lambdas short and free of captures. The
// instance is looked up on each script call, so nothing is held from the time the classes are
// registered.
GameApp& Hub() { return GameApp::GetInstance(); }

// A message the registry keeps past the script's handler. A handler's message
// is borrowed from the receive pool, which reuses it for the next of its tag:
// such a one is kept as a copy of its own. One the script holds is shared.
std::any Kept(std::shared_ptr<net::TaggedMessage> m) {
  // A shared_ptr can point at an object without owning it; its use_count is then 0, and that is
  // how a borrowed message is told from an owned one. With a count of 1 or more the pointer is
  // moved on as it is. A null message also leaves here, as a std::any that holds a null pointer,
  // which is not the same as the empty std::any returned below.
  if (!m || m.use_count() > 0) return std::any(std::move(m));
  // The message is known here only by its base type, so its registered name is used to find the
  // factory that can build another object of the same concrete type.
  const net::LobbyMessageBinding binding =
      net::LobbyProtocolTable::MakeBinding(net::LobbyMessageFactory::NameOf(*m));
  // Without a factory no copy can be made, and storing the borrowed pointer instead would leave
  // the registry with a message whose contents change later. The empty std::any still reaches the
  // setter, so the call replaces the earlier value rather than leaving it in place.
  if (!binding.factory) {
    Log::Error("team registry: a " + binding.typeName + " cannot be kept (no such lobby message type); nothing kept");
    return {};
  }
  // The copy is made by encoding the message to bytes and decoding them into a new object, so it
  // carries what the wire format carries and shares no storage with the borrowed one.
  std::shared_ptr<net::TaggedMessage> copy = binding.factory->New();
  std::vector<uint8_t> bytes = m->EncodeToBytes();
  copy->DecodeFrom(bytes);
  copy->Release();
  // Both ways of keeping a message store a shared_ptr to net::TaggedMessage. A reader must use
  // exactly that type in std::any_cast and downcast afterwards, since a cast to the concrete
  // message's pointer type would fail.
  return std::any(std::move(copy));
}
GameFlow& Flow() { return GameFlow::GetInstance(); }
LoginManager& Login() { return LoginManager::GetInstance(); }
PartySlots& Party() { return PartySlots::GetInstance(); }
ConfirmRoster& Roster() { return ConfirmRoster::GetInstance(); }

// Binds the contact list and the party requests. Each SetOn function assigns to a single callback
// field, so a second call replaces the first listener instead of adding another. The request
// functions pass their arguments on unchanged.
void OpenContacts(lua_State* L) {
  using script::binding::Class;
  Class<ContactList>(L, "ContactList")
      .Constant("BadgeRoot", std::string(ContactList::kBadgeRoot))
      .Constant("BadgeKind1", std::string(ContactList::kBadgeKind1))
      .Constant("BadgeKind2", std::string(ContactList::kBadgeKind2))
      .Static("Count", [] { return static_cast<int>(ContactList::GetInstance().Entries().size()); })
      .Static("Find", [](int64_t id) { return ContactList::GetInstance().Find(id); })
      .Static("GetMarkedIds", [] { return ContactList::GetInstance().MarkedIds(); })
      .Static("SetOnListReplaced", [](script::LuaValue fn) { ContactList::GetInstance().onListReplaced = ScriptFunction<>(fn); })
      .Static("SetOnEntryChanged",
              [](script::LuaValue fn) { ContactList::GetInstance().onEntryChanged = ScriptFunction<int64_t, int>(fn); })
      .Static("SetOnIdsMarked", [](script::LuaValue fn) {
        // An empty callable has to be turned into nullptr by hand. Wrapped in the lambda, it would
        // give a std::function that tests as set, and the list would then call into nothing. The
        // wrapper also drops the id vector, so the script function gets no arguments.
        auto call = ScriptFunction<>(fn);
        // The marked ids are read back with GetMarkedIds.
        ContactList::GetInstance().onIdsMarked =
            call ? std::function<void(const std::vector<int64_t>&)>([call](const std::vector<int64_t>&) { call(); })
                 : nullptr;
      })
      .Static("SetOnEntriesRemoved",
              [](script::LuaValue fn) { ContactList::GetInstance().onEntriesRemoved = ScriptFunction<>(fn); })
      .Static("SetOnEntryAdded",
              [](script::LuaValue fn) { ContactList::GetInstance().onEntryAdded = ScriptFunction<int64_t>(fn); })
      .Static("SetOnEntryRemoved",
              [](script::LuaValue fn) { ContactList::GetInstance().onEntryRemoved = ScriptFunction<int64_t>(fn); });
  Class<PartyRequests>(L, "PartyRequests")
      .Static("ToggleReady", [] { PartyRequests::GetInstance().ToggleReady(); })
      .Static("SendKind1", [] { PartyRequests::GetInstance().SendKind1(); })
      .Static("SendKind2", [] { PartyRequests::GetInstance().SendKind2(); })
      .Static("Send403", [] { PartyRequests::GetInstance().Send403(); })
      .Static("Send304", [](int64_t value, int mode) { PartyRequests::GetInstance().Send304(value, mode); })
      .Static("Send304ForAll", [] { PartyRequests::GetInstance().Send304ForAll(); })
      .Static("Send402", [](int64_t a, int64_t b) { PartyRequests::GetInstance().Send402(a, b); })
      .Static("Send409", [] { PartyRequests::GetInstance().Send409(); });
}

// Binds the ranking data types, the store that is read by kind, type and sub id, and the service
// that takes lobby replies. Entries can be built from a script through the bound constructor,
// while no constructor is bound for pages.
void OpenRankings(lua_State* L) {
  using script::binding::Class;
  Class<RankingEntry>(L, "RankingEntry")
      .Constructor<>()
      .Property("value1", &RankingEntry::value1)
      .Property("value2", &RankingEntry::value2)
      .Property("value3", &RankingEntry::value3)
      .Property("name", &RankingEntry::name)
      .Property("rank", &RankingEntry::rank)
      .Property("score", &RankingEntry::score)
      .Property("extraA", &RankingEntry::extraA)
      .Property("extraB", &RankingEntry::extraB)
      .Property("playerId", &RankingEntry::playerId);
  Class<RankingPage>(L, "RankingPage")
      .Property("entries", &RankingPage::entries)
      .Property("own", &RankingPage::own)
      .Property("key", &RankingPage::key)
      .Property("expiresAt", &RankingPage::expiresAt)
      .Method("GetCount", &RankingPage::GetCount);
  Class<RankingKinds>(L, "RankingKinds")
      .Constant("First", RankingKinds::kFirst)
      .Constant("Second", RankingKinds::kSecond)
      .Constant("Third", RankingKinds::kThird);
  Class<RankingKey>(L, "RankingKey").Static("Pack", [](int32_t a, int32_t b) { return RankingKey::Pack(a, b); });
  Class<RankingStore>(L, "RankingStore")
      .Static("Get", [](int kind, int32_t type, int32_t subId) { return RankingStore::GetInstance().Get(kind, type, subId); })
      .Static("Clear", [] { RankingStore::GetInstance().Clear(); })
      // A script listener lives until the store is cleared (the hub's release).
      .Static("AddChangedListener", [](script::LuaValue fn) {
        // Unlike the contact list's setters, this adds a listener, so calling it again with the
        // same function asks for a second registration. A value that yields no callable is ignored
        // without an error. The listener is called with three ints.
        if (auto call = ScriptFunction<int, int, int>(fn)) RankingStore::GetInstance().AddChangedListener(call);
      });
  Class<RankingService>(L, "RankingService")
      .Constant("PageLifetime", RankingService::kPageLifetime)
      .Static("StoreKind1Reply", [](std::shared_ptr<net::Lobby107Response> reply) {
        // The service takes the reply by reference, so a null pointer must be stopped here. The
        // script gets no error in that case and nothing is stored.
        if (reply) RankingService::GetInstance().StoreKind1Reply(*reply);
      })
      .Static("StoreKind2Reply", [](std::shared_ptr<net::Lobby132Response> reply) {
        // Same null guard as for the first kind. The two replies are different message types,
        // which is why each has its own function.
        if (reply) RankingService::GetInstance().StoreKind2Reply(*reply);
      })
      .Static("AddLobbyHandlers", [] { RankingService::GetInstance().AddLobbyHandlers(); })
      .Static("RemoveLobbyHandlers", [] { RankingService::GetInstance().RemoveLobbyHandlers(); });
}

// Binds the lobby latency values and the match request snapshot, each beside the class that
// installs or resets its handling. Adding and removing the latency handlers is left to the script,
// as this function only registers the calls.
void OpenLatencyAndSnapshot(lua_State* L) {
  using script::binding::Class;
  Class<LobbyLatency>(L, "LobbyLatency")
      .Static("GetLatency", [] { return LobbyLatency::GetInstance().GetLatency(); })
      .Static("SetLatency", [](int ms) { LobbyLatency::GetInstance().SetLatency(ms); })
      .Static("GetSendTime", [] { return LobbyLatency::GetInstance().GetSendTime(); })
      .Static("SetSendTime", [](double s) { LobbyLatency::GetInstance().SetSendTime(s); });
  Class<LatencyHandlers>(L, "LatencyHandlers")
      .Static("AddLobbyHandlers", [] { LatencyHandlers::GetInstance().AddLobbyHandlers(); })
      .Static("RemoveLobbyHandlers", [] { LatencyHandlers::GetInstance().RemoveLobbyHandlers(); });
  Class<MatchRequestSnapshot>(L, "MatchRequestSnapshot")
      .Static("CopyFrom", [](std::shared_ptr<net::Lobby1100Request> r) {
        // A null request leaves the snapshot as it was; it does not clear it. A script that wants
        // it emptied has to call Clear.
        if (r) MatchRequestSnapshot::GetInstance().CopyFrom(*r);
      })
      .Static("Clear", [] { MatchRequestSnapshot::GetInstance().Clear(); })
      .Static("Values", [] {
        // Taken by reference because it is only read here; the values handed back are copies, so a
        // list the script already has does not follow later changes to the snapshot.
        const MatchRequestSnapshot& s = MatchRequestSnapshot::GetInstance();
        // The values carry no names, so a script tells them apart by position alone. Reordering
        // them or inserting one in the middle would shift the meaning of those after it without
        // any error.
        return std::vector<int64_t>{s.valueA, s.valueB, s.valueC, s.valueD, s.valueE, s.valueF};
      });
  Class<MatchRequestSnapshotService>(L, "MatchRequestSnapshotService")
      .Static("Start", [] { MatchRequestSnapshotService::GetInstance().Start(); })
      .Static("Reset", [] { MatchRequestSnapshotService::GetInstance().Reset(); });
}

// Gives scripts the session's shared names as constants, so that both sides use the same strings.
// The string constants are copied into std::string as they are registered.
void OpenNames(lua_State* L) {
  using script::binding::Class;
  // The class object is kept in a variable because the numbered constants are added in loops,
  // which cannot be part of one chained expression.
  auto names = Class<SessionNames>(L, "SessionNames");
  names.Constructor<>().Property("Value", &SessionNames::value);
  // Makes ScriptEvent0 to ScriptEvent8. The bound is written out by hand, so it has to change
  // together with the size of kScriptEventNames: too high reads past the array, too low leaves the
  // last names out of the scripts' reach.
  for (int i = 0; i < 9; ++i) {
    names.Constant(("ScriptEvent" + std::to_string(i)).c_str(), std::string(SessionNames::kScriptEventNames[i]));
  }
  // Makes ViewKey0 to ViewKey9, one more than the events above, with the same tie between the
  // bound and the size of its array.
  for (int i = 0; i < 10; ++i) {
    names.Constant(("ViewKey" + std::to_string(i)).c_str(), std::string(SessionNames::kScriptViewKeys[i]));
  }
  names.Constant("ScriptTable", std::string(SessionNames::kScriptTableName))
      .Constant("FlowA", std::string(SessionNames::kFlowNameA))
      .Constant("FlowB", std::string(SessionNames::kFlowNameB))
      .Constant("FlowC", std::string(SessionNames::kFlowNameC))
      .Constant("FlowD", std::string(SessionNames::kFlowNameD))
      .Constant("FlowE", std::string(SessionNames::kFlowNameE))
      .Constant("FlowF", std::string(SessionNames::kFlowNameF))
      .Constant("FlowG", std::string(SessionNames::kFlowNameG))
      .Constant("FlowH", std::string(SessionNames::kFlowNameH))
      .Constant("SubFlowA", std::string(SessionNames::kSubFlowNameA))
      .Constant("SceneA", std::string(SessionNames::kSceneNameA))
      .Constant("SceneB", std::string(SessionNames::kSceneNameB))
      .Constant("ArgA", std::string(SessionNames::kScriptArgA))
      .Constant("ArgB", std::string(SessionNames::kScriptArgB))
      .Constant("ArgC", std::string(SessionNames::kScriptArgC))
      .Constant("PlayerDataChanged", std::string(SessionNames::kPlayerDataChanged))
      .Constant("SlotChanged", std::string(SessionNames::kEventSlotChanged));
  // The property goes through Get and Set instead of straight to a field, so whatever those two do
  // also applies to reads and writes from Lua.
  Class<FlagHolder>(L, "FlagHolder").Constructor<>().Property("Value", &FlagHolder::Get, &FlagHolder::Set);
}

}  // namespace

// Looks the registry up through the context on every call, so a script function bound once keeps
// working on the registry the context returns at that moment.
util::TeamRegistry& Teams() { return AppContext::GetInstance().GetTeamRegistry(); }

// The application context's team registry, for the scripts' lobby message handlers.
void OpenTeamRegistry(lua_State* L) {
  using script::binding::Class;
  // Functions that take a message accept the base type and check the concrete type themselves,
  // throwing InvalidCastError on a mismatch. Lookups that find nothing return a plain value
  // instead of failing. IsFirstSide, for one, is false both for an id on the other side and for an
  // id on neither.
  Class<util::TeamRegistry>(L, "TeamRegistry")
      .Static("IsLoaded", [] { return Teams().IsLoaded(); })
      .Static("IsAhead", [] { return Teams().IsAhead(); })
      .Static("GetOwnScore", [] { return Teams().GetOwnScore(); })
      .Static("GetOtherScore", [] { return Teams().GetOtherScore(); })
      .Static("RefreshFromRoom", [] { Teams().RefreshFromRoom(); })
      .Static("LoadResult",
              [](std::shared_ptr<net::TaggedMessage> message) {
                // dynamic_cast gives null for a null pointer as well as for a message of another
                // type, so the single test below covers both and the dereference after it is
                // always valid.
                auto* result = dynamic_cast<net::LobbyRecord111*>(message.get());
                if (!result) throw script::InvalidCastError("TeamRegistry.LoadResult needs a LobbyRecord111");
                Teams().LoadResult(*result);
              })
      .Static("FillFromMatchStart",
              [](std::shared_ptr<net::TaggedMessage> message) {
                // A failed check throws before the registry is touched, so a wrong message leaves
                // the present teams unchanged.
                auto* start = dynamic_cast<net::Lobby1029Request*>(message.get());
                if (!start) throw script::InvalidCastError("TeamRegistry.FillFromMatchStart needs a Lobby1029Request");
                Teams().FillFromMatchStart(*start);
              })
      .Static("ReplaceFromRecords",
              [](std::shared_ptr<net::TaggedMessage> message) {
                // ReplaceFromRecords and UpdateFromRecords take the same message type, so the type
                // check cannot tell a script that it called the wrong one of the two.
                auto* records = dynamic_cast<net::Lobby1031Request*>(message.get());
                if (!records) throw script::InvalidCastError("TeamRegistry.ReplaceFromRecords needs a Lobby1031Request");
                Teams().ReplaceFromRecords(*records);
              })
      .Static("UpdateFromRecords",
              [](std::shared_ptr<net::TaggedMessage> message) {
                auto* records = dynamic_cast<net::Lobby1031Request*>(message.get());
                if (!records) throw script::InvalidCastError("TeamRegistry.UpdateFromRecords needs a Lobby1031Request");
                Teams().UpdateFromRecords(*records);
              })
      .Static("FindFirstListed",
              [] {
                // With no listed entry the script gets 0, not nil, so 0 must be read as "none" and
                // cannot also serve as a player's id here.
                std::shared_ptr<util::TeamEntry> entry = Teams().FindFirstListed();
                return entry ? entry->id : int64_t{0};
              })
      .Static("CountRoundResult", [](bool ownSideWon) { Teams().CountRoundResult(ownSideWon); })
      .Static("GetStartSlot", [](int64_t id) { return Teams().GetStartSlot(id); })
      .Static("SetPlayerSlot", [](int64_t id, int32_t slot) { Teams().SetPlayerSlot(id, slot); })
      .Static("GetPlayerSlot", [](int64_t id) { return Teams().GetPlayerSlot(id); })
      .Static("ClearPlayerSlots", [] { Teams().ClearPlayerSlots(); })
      .Static("SetPlayerReady",
              [](bool firstSide, int64_t id, int32_t value) { Teams().SetPlayerReady(firstSide, id, value); })
      .Static("SetPlayerMark", [](int64_t id, int32_t value) { Teams().SetPlayerMark(id, value); })
      .Static("SetChangedCallback",
              [](script::LuaFunctionRef fn) {
                // A null reference is refused when the callback is set, not later when it is
                // called. To remove a callback, scripts use ClearChangedCallback; passing nothing
                // here is an error.
                script::LuaRef ref = fn.Raw();
                if (ref.IsNull()) throw script::InvalidCastError("TeamRegistry.SetChangedCallback needs a function");
                // The reference is captured by value because the callback outlives this call and
                // its local variables.
                Teams().SetChangedCallback([ref] {
                  // The callback is run from inside the registry's own work, so an error in the
                  // script is logged and stopped here and does not unwind through the code that
                  // made the change.
                  try {
                    script::binding::detail::CallScript<void>(ref);
                  } catch (const std::exception& e) {
                    Log::Error(std::string("team registry: the changed callback failed: ") + e.what());
                  }
                });
              })
      .Static("ClearChangedCallback", [] { Teams().ClearChangedCallback(); })
      .Static("SetLastBattleMessage",
              [](std::shared_ptr<net::TaggedMessage> m) { Teams().SetLastBattleMessage(Kept(std::move(m))); })
      .Static("SetLastRoomMessage",
              [](std::shared_ptr<net::TaggedMessage> m) { Teams().SetLastRoomMessage(Kept(std::move(m))); })
      .Static("ClearHolders", [] { Teams().ClearHolders(); })
      // The battle's entry list (223) a script handler was given: kept as a copy of its own.
      .Static("KeepEntryList",
              [](const net::BattleMessage223& list) {
                Teams().KeepEntryList(std::make_shared<const net::BattleMessage223>(list));
              })
      // The battle's team entries (2031) a script handler was given, handed on through the running
      // battle's context; the number of entries, or -1 with no battle running (nothing taken).
      .Static("ApplyBattleEntries",
              [](const net::BattleMessage2031& entries) {
                // The context is asked for on each call because a battle may not be running. The
                // -1 keeps that case apart from 0, which means a battle took a message with no
                // entries.
                battle::BattleContext* context = battle::ActiveBattle::GetContext();
                if (!context) return int64_t{-1};
                context->ForwardTeamEntries(&entries);
                // The count is read from the message itself, so it says how many entries arrived
                // and not how many the receiver made use of.
                return static_cast<int64_t>(entries.Data.Field1.Items().size());
              })
      .Static("GetEntryListCount",
              [] {
                // Here -1 means that no list is kept, while 0 means that a list is kept and is
                // empty. A script testing for "no entries" has to handle both.
                const auto& list = Teams().GetEntryList();
                return list ? static_cast<int64_t>(list->Data.Field2.GetCount()) : int64_t{-1};
              })
      .Static("Reset", [] { Teams().Reset(); })
      .Static("Count", [] { return Teams().GetCount(); })
      .Static("GetName",
              [](int64_t id) {
                // Holding the shared_ptr keeps the entry alive while its name is copied out. An
                // unknown id gives an empty string, which looks the same as an entry whose name is
                // empty.
                std::shared_ptr<util::TeamEntry> entry = Teams().FindEntry(id);
                return entry ? entry->name : std::string();
              })
      .Static("IsFirstSide", [](int64_t id) { return Teams().GetTeams().First().count(id) != 0; });
}

// Call this with an open Lua state before running scripts that use these classes. A new group of
// session classes becomes visible to scripts only once its opener is called from here.
void OpenSessionBinding(lua_State* L) {
  using script::binding::Class;
  OpenTeamRegistry(L);
  OpenNames(L);
  OpenServerDataBinding(L);
  OpenLatencyAndSnapshot(L);
  OpenRankings(L);
  OpenContacts(L);
  OpenLocalDataBinding(L);
  OpenSessionDataBinding(L);
  OpenMatchFlowBinding(L);
  OpenPlayerDataBinding(L);
  // The three name setters take an optional, so "no name" reaches the hub as a state of its own,
  // separate from an empty string.
  Class<GameApp>(L, "GameApp")
      .Static("Init", [] { Hub().Init(); })
      .Static("Release", [] { Hub().Release(); })
      .Static("RunSetupRoutine", [] { Hub().RunSetupRoutine(); })
      .Static("RunTeardownSequence", [] { Hub().RunTeardownSequence(); })
      .Static("EarlyUpdate", [] { Hub().EarlyUpdate(); })
      .Static("Update", [] { Hub().Update(); })
      .Static("LateUpdate", [] { Hub().LateUpdate(); })
      .Static("FixedUpdate", [] { Hub().FixedUpdate(); })
      .Static("StartBootstrap", [] { Hub().StartBootstrap(); })
      .Static("SetSceneName", [](std::optional<std::string> name) { Hub().SetSceneName(std::move(name)); })
      .Static("SetFlowState", [](std::optional<std::string> name) { Hub().SetFlowState(std::move(name)); })
      .Static("SetSubFlow", [](std::optional<std::string> name) { Hub().SetSubFlow(std::move(name)); })
      .Static("GetSceneName", [] { return Hub().SceneNameValue(); })
      .Static("GetFlowState", [] { return Hub().FlowStateValue(); })
      .Static("GetSubFlow", [] { return Hub().SubFlowValue(); })
      .Static("RequestRestart", [] { Hub().RequestRestart(); })
      .Static("Restart", [] { Hub().Restart(); });
  Class<GameFlow>(L, "GameFlow")
      .Static("IsDialogShown", [] { return Flow().IsDialogShown(); })
      .Static("GetReconnectCount", [] { return Flow().GetReconnectCount(); })
      .Static("SetReconnectCount", [](int count) { Flow().SetReconnectCount(count); })
      .Static("SetPaused", [](bool paused) { Flow().SetPaused(paused); })
      .Static("IsSessionReady", [] { return Flow().IsSessionReady(); })
      .Static("IsSessionIdle", [] { return Flow().IsSessionIdle(); })
      .Static("IsConnectionIdle", [] { return Flow().IsConnectionIdle(); })
      .Static("CheckSessionWait", [] { Flow().CheckSessionWait(); });
  Class<LoginManager>(L, "LoginManager")
      .Static("SetAccount", [](std::string text) { Login().SetAccount(std::move(text)); })
      .Static("SetToken", [](std::string text) { Login().SetToken(std::move(text)); })
      .Static("SetAppVersion",
              [](const battle::AppVersion* version) {
                // The version is copied into the optional, so the login manager never depends on
                // the lifetime of the script's object. A null pointer becomes nullopt, which lets
                // a script pass on that there is no version.
                Login().SetAppVersion(version ? std::optional<battle::AppVersion>(*version) : std::nullopt);
              })
      .Static("GetState", [] { return Login().GetState(); })
      .Static("SendSignInReport", [] { Login().SendSignInReport(); })
      .Static("Send112", [](std::string text) { Login().Send112(text); })
      .Static("Send109", [](int64_t value) { Login().Send109(value); })
      .Static("Send108",
              [](int64_t value, script::LuaValue fn) {
                // The argument is checked before anything is sent, so a wrong type, such as a
                // number, raises an error with no request made. Nil is allowed and leaves the
                // callback empty.
                if (!fn.IsNil() && !fn.IsFunction())
                  throw std::invalid_argument("Send108's callback must be a function or nil");
                std::function<void()> callback;
                if (fn.IsFunction()) {
                  // The reference is taken now and captured by value, because the callback may run
                  // after this function has returned and fn is gone. Errors from the script
                  // function are not caught in this lambda, unlike in the team registry's changed
                  // callback.
                  script::LuaRef ref = fn.AsRef();
                  callback = [ref] { script::binding::detail::CallScript<void>(ref); };
                }
                Login().Send108(value, std::move(callback));
              })
      .Static("CheckKey", [](std::string key) { return Login().CheckKey(key); })
      .Static("TakeValue", [](std::string key) -> std::optional<int64_t> {
        // The result must stay in a local variable, since the pointer taken from it below points
        // inside it.
        std::any value = Login().TakeValue(key);
        // The pointer form of any_cast returns null instead of throwing, and it matches the exact
        // type only. A held int64_t of 5 returns 5, but a held int of 5, a string or an empty
        // std::any all end in nullopt.
        if (const int64_t* v = std::any_cast<int64_t>(&value)) return *v;
        return std::nullopt;
      });
  // Registered with no constructor, property or function added.
  Class<LoginManagerTag>(L, "LoginManagerTag");
  // Forwards to the party slots, with slots addressed by number as the script gives it; no range
  // check is made at this level. Load hands over a raw pointer, null included, and this wrapper's
  // share in the table ends when the call returns.
  Class<PartySlots>(L, "PartySlots")
      .Static("SlotCount", [] { return Party().SlotCount(); })
      .Static("OccupiedCount", [] { return Party().OccupiedCount(); })
      .Static("GetOwnSlotNumber", [] { return Party().GetOwnSlotNumber(); })
      .Static("GetSlotPlayer", [](int number) { return Party().GetSlot(number).playerId; })
      .Static("ClearSlot", [](int number) { Party().ClearSlot(number); })
      .Static("SetActive", [](bool value) { Party().SetActive(value); })
      .Static("Deactivate", [] { Party().Deactivate(); })
      .Static("IsActive", [] { return Party().IsActive(); })
      .Static("GetPartyName", [] { return Party().GetPartyName(); })
      .Static("GetSeatRecord", [](int64_t number) { return Party().GetSeatRecord(number); })
      .Static("GetActiveValue", [] { return Party().GetActiveValue(); })
      .Static("SetActiveValue", [](int64_t v) { Party().SetActiveValue(v); })
      .Static("GetValueA", [] { return Party().GetValueA(); })
      .Static("SetValueA", [](int64_t v) { Party().SetValueA(v); })
      .Static("GetValueB", [] { return Party().GetValueB(); })
      .Static("SetValueB", [](int64_t v) { Party().SetValueB(v); })
      .Static("GetValueC", [] { return Party().GetValueC(); })
      .Static("SetValueC", [](int64_t v) { Party().SetValueC(v); })
      .Static("GetValueD", [] { return Party().GetValueD(); })
      .Static("SetValueD", [](int64_t v) { Party().SetValueD(v); })
      .Static("GetValueE", [] { return Party().GetValueE(); })
      .Static("SetValueE", [](int64_t v) { Party().SetValueE(v); })
      .Static("Load", [](std::shared_ptr<net::LobbyRecord250> table) { Party().Load(table.get()); })
      .Static("Reset", [] { Party().Reset(); });
  // Binds the roster of players to confirm. As with the party slots, Load passes a null message on
  // as a null pointer instead of dropping it here.
  Class<ConfirmRoster>(L, "ConfirmRoster")
      .Static("Count", [] { return Roster().Count(); })
      .Static("OwnCount", [] { return Roster().OwnCount(); })
      .Static("OtherCount", [] { return Roster().OtherCount(); })
      .Static("GetPlayerAt", [](int index, bool ownSide) -> std::optional<int64_t> {
        // This points at the roster's own entry, so only the player id is copied out and the
        // pointer does not leave the function.
        const ConfirmEntry* e = Roster().GetAt(index, ownSide);
        // An index without an entry on the chosen side gives nullopt, so a script can tell it from
        // every real id, 0 included.
        if (!e) return std::nullopt;
        return e->playerId;
      })
      .Static("MarkConfirmed", [](int64_t playerId) { Roster().MarkConfirmed(playerId); })
      .Static("GetConfirmedCount", [] { return Roster().GetConfirmedCount(); })
      .Static("Load", [](std::shared_ptr<net::Lobby411Request> message) { Roster().Load(message.get()); })
      .Static("Clear", [] { Roster().Clear(); });
  Class<ErrorCodeHints>(L, "ErrorCodeHints").Static("Show", [](int code) { return ErrorCodeHints::Show(code); });
  // Scripts see this class as LobbySession, and its IsSet as IsConfigured. Search for the script
  // names when looking for uses in Lua, because the C++ names do not appear there through this
  // binding.
  Class<LobbyEndpoint>(L, "LobbySession")
      .Static("Connect", [] { return LobbyEndpoint::Connect(); })
      .Static("IsConfigured", [] { return LobbyEndpoint::IsSet(); });
}

}  // namespace kestrel::app
