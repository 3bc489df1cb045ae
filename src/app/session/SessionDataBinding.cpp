/*
 * Registers native session and match classes with a Lua state, so that scripts can read and drive
 * them. OpenSessionDataBinding runs the group functions in turn, and they register their classes
 * on that same state. Many of the bound functions fetch a singleton when called and forward to it,
 * so the data lives there and not here. The code in between does the conversion: nil becomes an
 * empty callback, unusable arguments throw, and pointers or containers are turned into copies and
 * lists. The one thing kept here is the list of script change listeners, which Subscribe fills and
 * Unsubscribe empties.
 */
#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/session/SessionBinding.h"
#include "battle/match/CurrentMatchHolder.h"
#include "battle/match/MatchReport.h"
#include "battle/match/PendingReplyList.h"
#include "battle/match/PlayerFlags.h"
#include "battle/match/ScriptRecords.h"
#include "net/lobby/lobby.gen.h"
#include "script/LuaValue.h"
#include "script/binding/Binding.h"
#include "session/DataRegistry.h"
#include "session/ServerDataManagers.h"
#include "session/ServerTime.h"
#include "session/SessionHolders.h"

namespace kestrel::app {

namespace {

// The instance is looked up on each call, so the lambdas that use it need no capture and hold no
// reference to the clock.
session::ServerTime& Clock() { return session::ServerTime::GetInstance(); }

// Nil gives an empty reference, which callers detect with IsNull, and a function gives a reference
// to itself. Anything else throws, with the caller's wording in front: "the listener" leads to
// "the listener must be a function or nil, not ..." followed by the value's own description.
script::LuaRef FunctionOrNil(const script::LuaValue& fn, const char* what) {
  // Nil has to be tested first, because the function check below would reject it.
  if (fn.IsNil()) return {};
  if (!fn.IsFunction()) throw std::invalid_argument(std::string(what) + " must be a function or nil, not " + fn.Describe());
  return fn.AsRef();
}

// Turns a script argument into a native timer callback. The wrapper passes the timer itself to the
// script function and expects no result from it.
session::ServerTimerCallback TimerCallback(const script::LuaValue& fn, const char* what) {
  script::LuaRef ref = FunctionOrNil(fn, what);
  // Without this test, nil would be wrapped in a lambda around an empty reference, and the timer
  // would see a callback where the script gave none.
  if (ref.IsNull()) return nullptr;
  // The reference is captured by value, so it outlives this call and lasts as long as somebody
  // holds the callback.
  return [ref](const std::shared_ptr<session::ServerTimer>& timer) {
    script::binding::detail::CallScript<void>(ref, timer);
  };
}

// The scripts' change listeners, so that the same function can be taken off again.
struct ScriptListener {
  // Unsubscribe matches on this id together with eventId and fn. The three need not be unique: a
  // function subscribed twice to the same pair has two records here.
  int entryId;
  int eventId;
  script::LuaRef fn;
  // The wrapper that was given to the notifier. It is kept because Unsubscribe has to hand back
  // that one, and the script can only supply the bare function.
  session::ChangeNotifier::Handler handler;
};
std::vector<ScriptListener>& ScriptListeners() {
  // The vector is allocated once and never deleted, so no destructor releases the Lua references
  // it still holds when the process ends.
  static auto* listeners = new std::vector<ScriptListener>();
  return *listeners;
}

void OpenClock(lua_State* L) {
  using script::binding::Class;
  // Neither a constructor nor a factory is bound here. A script function receives a timer as the
  // argument that TimerCallback passes to it.
  Class<session::ServerTimer>(L, "ServerTimer")
      .Property("Key", &session::ServerTimer::key)
      .Property("DueTime", &session::ServerTimer::dueTime)
      .Property("Remaining", &session::ServerTimer::remaining)
      .Property("Count", &session::ServerTimer::count)
      .Property("Interval", &session::ServerTimer::interval)
      .Property("LastTick", &session::ServerTimer::lastTick);
  // Everything is bound as a static, so scripts call it on the class without an object.
  // LocalSeconds is a static in C++ too and does not go through the instance. The local date and
  // time leave as formatted text, not as an object.
  Class<session::ServerTime>(L, "ServerTime")
      .Constant("NeverDue", session::ServerTime::kNeverDue)
      .Static("GetTimestamp", [] { return Clock().GetTimestamp(); })
      .Static("SetTimestamp", [](int64_t seconds) { Clock().SetTimestamp(seconds); })
      .Static("GetOffset", [] { return Clock().GetOffset(); })
      .Static("LocalSeconds", [] { return session::ServerTime::LocalSeconds(); })
      .Static("AddListeners", [] { Clock().AddListeners(); })
      .Static("RemoveListeners", [] { Clock().RemoveListeners(); })
      .Static("Update", [] { Clock().Update(); })
      .Static("AddTimer",
              [](std::string key, int64_t duration, int32_t count, script::LuaValue onFire, script::LuaValue onProgress) {
                // Both callbacks are converted before AddTimer is entered, so an argument of the
                // wrong type throws without a timer having been added. Either one may be nil.
                Clock().AddTimer(key, duration, count, TimerCallback(onFire, "the fire callback"),
                                 TimerCallback(onProgress, "the progress callback"));
              })
      .Static("StopTimer", [](std::string key) { Clock().StopTimer(key); })
      .Static("GetRemaining", [](std::string key) { return Clock().GetRemaining(key); })
      .Static("ToLocalDateTimeText", [] { return Clock().ToLocalDateTime().ToString("yyyy-MM-dd HH:mm:ss"); });
}

void OpenPlayerInfo(lua_State* L) {
  using script::binding::Class;
  using session::PlayerInfo;
  using session::PlayerInfoCache;
  // The id is given to the factory and bound through a getter alone, while the other values are
  // bound as plain members. The factory does not touch the cache; a script passes the new object
  // to PlayerInfoCache.Add for that.
  Class<PlayerInfo>(L, "PlayerInfo")
      .Factory([](int64_t id) { return std::make_shared<PlayerInfo>(id); })
      .Property("PlayerId", &PlayerInfo::GetPlayerId)
      .Property("Name", &PlayerInfo::name)
      .Property("ValueB", &PlayerInfo::valueB)
      .Property("ValueC", &PlayerInfo::valueC)
      .Property("TextC", &PlayerInfo::textC)
      .Property("TextD", &PlayerInfo::textD)
      .Property("ValueD", &PlayerInfo::valueD);
  // The argument order of Set is part of the contract with the scripts. valueB and valueC are both
  // 64-bit integers, and textC and textD are both texts, so a swapped pair would be accepted
  // without an error.
  Class<PlayerInfoCache>(L, "PlayerInfoCache")
      .Static("Set",
              [](int64_t id, std::string name, int64_t valueB, int64_t valueC, std::string textC, std::string textD,
                 int64_t valueD) { PlayerInfoCache::Set(id, name, valueB, valueC, textC, textD, valueD); })
      .Static("SetValueC", [](int64_t id, int64_t valueC, std::string textC) { PlayerInfoCache::SetValueC(id, valueC, textC); })
      .Static("SetValueB", [](int64_t id, int64_t valueB) { PlayerInfoCache::SetValueB(id, valueB); })
      .Static("Add", [](std::shared_ptr<PlayerInfo> entry) { PlayerInfoCache::GetInstance().Add(std::move(entry)); })
      .Static("TryGet", [](int64_t id) { return PlayerInfoCache::GetInstance().TryGet(id); })
      .Static("Remove", [](int64_t id) { return PlayerInfoCache::GetInstance().Remove(id); })
      .Static("Clear", [] { PlayerInfoCache::GetInstance().Clear(); })
      .Static("Count", [] { return PlayerInfoCache::GetInstance().Count(); })
      .Static("GetIds", [] {
        // The ids are copied into a list of their own, so a script can remove players while it
        // walks the result. They come in the table's own order, and an empty cache gives an empty
        // list.
        std::vector<int64_t> ids;
        for (const auto& [id, entry] : PlayerInfoCache::GetInstance().GetTable()) ids.push_back(id);
        return ids;
      })
      .Static("Start", [] { PlayerInfoCache::GetInstance().Start(); });
}

void OpenRecords(lua_State* L) {
  using script::binding::Class;
  using battle::AppVersion;
  Class<AppVersion>(L, "AppVersion")
      .Constructor<>()
      .Property("Major", &AppVersion::Major)
      .Property("Minor", &AppVersion::Minor)
      .Property("Patch", &AppVersion::Patch)
      .Property("Text1", &AppVersion::Text1)
      .Property("Text2", &AppVersion::Text2)
      .Property("Text3", &AppVersion::Text3)
      .Property("Text4", &AppVersion::Text4)
      .Method("ToText", &AppVersion::ToText)
      .Method("Format", &AppVersion::Format)
      .Method("ToDotted", &AppVersion::ToDotted)
      .Method("ToPrefixedDotted", &AppVersion::ToPrefixedDotted)
      .Method("Equals", [](const AppVersion& self, const AppVersion* other) {
        // The other version is taken as a pointer so that a missing one can be refused with a
        // clear message before it is dereferenced.
        if (!other) throw std::invalid_argument("AppVersion.Equals needs a version to compare with");
        return self.Equals(*other);
      });
  Class<battle::FlaggedIdRecord>(L, "FlaggedIdRecord")
      .Constructor<>()
      .Property("Flag", &battle::FlaggedIdRecord::Flag)
      .Property("Id", &battle::FlaggedIdRecord::Id)
      .Property("Payload", &battle::FlaggedIdRecord::Payload);
  Class<battle::Lobby1052Values>(L, "Lobby1052Values")
      .Constructor<>()
      .Property("Value0", &battle::Lobby1052Values::Value0)
      .Property("Value1", &battle::Lobby1052Values::Value1)
      .Property("Value2", &battle::Lobby1052Values::Value2)
      .Method("Fill", [](battle::Lobby1052Values& self, const net::Lobby1052Request* message) {
        // Fill takes the message by reference, so a null pointer has to be stopped here.
        if (!message) throw std::invalid_argument("Lobby1052Values.Fill needs a 1052 push");
        self.Fill(*message);
      });
  // The scripts hand over packed ids as signed 64-bit integers. The cast to unsigned keeps all the
  // bits, so an id whose top bit is set arrives as a negative number and is still split correctly:
  // -1 becomes 0xFFFFFFFFFFFFFFFF.
  Class<battle::PackedIdParts>(L, "PackedIdParts")
      .Static("OwnerIndex", [](int64_t v) { return battle::PackedIdParts::OwnerIndex(static_cast<uint64_t>(v)); })
      .Static("Value16", [](int64_t v) { return battle::PackedIdParts::Value16(static_cast<uint64_t>(v)); })
      .Static("Kind", [](int64_t v) { return battle::PackedIdParts::Kind(static_cast<uint64_t>(v)); })
      .Static("Slot", [](int64_t v) { return battle::PackedIdParts::Slot(static_cast<uint64_t>(v)); })
      .Static("ZeroA", [](int64_t v) { return battle::PackedIdParts::ZeroA(static_cast<uint64_t>(v)); })
      .Static("ZeroB", [] { return battle::PackedIdParts::ZeroB(); });
  Class<battle::MarkerTextCleaner>(L, "MarkerTextCleaner")
      .Static("Clean", [](std::optional<std::string> text) {
        // Only an absent text is refused; an empty one is passed on to Clean.
        if (!text) throw std::invalid_argument("MarkerTextCleaner.Clean needs a text");
        return battle::MarkerTextCleaner::Clean(*text);
      });
}

void OpenRegistry(lua_State* L) {
  using script::binding::Class;
  // Only ids and yes-or-no style queries cross here: scripts can test for an entry, remove it or
  // clear them all, but this class offers no function to add an entry or read its contents.
  Class<session::DataRegistry>(L, "DataRegistry")
      .Static("Contains", [](int id) { return session::DataRegistry::GetInstance().Contains(id); })
      .Static("Remove", [](int id) { return session::DataRegistry::GetInstance().Remove(id); })
      .Static("Clear", [] { session::DataRegistry::GetInstance().Clear(); });
  Class<session::ChangeNotifier>(L, "ChangeNotifier")
      .Static("Subscribe",
              [](int entryId, int eventId, script::LuaValue fn) {
                // A number or a text throws, while nil passes and then subscribes nothing.
                // Unsubscribe is more lenient and ignores whatever is not a function.
                script::LuaRef ref = FunctionOrNil(fn, "the listener");
                if (ref.IsNull()) return;
                session::ChangeNotifier::Handler handler(
                    [ref](int id) { script::binding::detail::CallScript<void>(ref, id); });
                // The record and the notifier get the same handler. A subscription made without a
                // record here could not be found again by Unsubscribe.
                ScriptListeners().push_back({entryId, eventId, ref, handler});
                session::ChangeNotifier::Subscribe(entryId, eventId, handler);
              })
      .Static("Unsubscribe",
              [](int entryId, int eventId, script::LuaValue fn) {
                // This also guards the AsRef call in the loop, which is meant for functions.
                if (!fn.IsFunction()) return;
                auto& listeners = ScriptListeners();
                // The last one added goes first, as a delegate removes.
                for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
                  // All three parts must agree. With the records (4, 1, f), (4, 2, f), (4, 1, f),
                  // a call for (4, 1, f) takes off the third and leaves the first subscribed; a
                  // second call takes off the first.
                  if (it->entryId == entryId && it->eventId == eventId && it->fn == fn.AsRef()) {
                    // The notifier comes before the erase, because the handler passed to it lives
                    // in the record that is about to go.
                    session::ChangeNotifier::Unsubscribe(entryId, eventId, it->handler);
                    // A reverse iterator's base points one element past the one it names, so it is
                    // advanced once before converting. With three records, rbegin has base 3, and
                    // the advanced iterator has base 2, the index of the last record.
                    listeners.erase(std::next(it).base());
                    // The erase has invalidated the iterator, so the loop must not go on. It also
                    // means that one call ends one subscription.
                    return;
                  }
                }
              })
      .Static("Notify", [](int entryId, int eventId) { session::ChangeNotifier::Notify(entryId, eventId); });
}

void OpenHolders(lua_State* L) {
  using script::binding::Class;
  using battle::PendingReply;
  using battle::PendingReplyList;
  using session::LobbyCallbackHolder;
  using session::MarkedPlayerSet;
  // The id is bound with a getter alone, whereas the value and the payload can also be set by a
  // script that holds the entry.
  Class<PendingReply>(L, "PendingReply")
      .Property("Id", &PendingReply::GetId)
      .Property("Value", &PendingReply::GetValue, &PendingReply::SetValue)
      .Property("Payload", &PendingReply::GetPayload, &PendingReply::SetPayload);
  Class<PendingReplyList>(L, "PendingReplyList")
      .Constant("ListChanged", std::string(PendingReplyList::kListChanged))
      .Constant("EntryUpdated", std::string(PendingReplyList::kEntryUpdated))
      .Static("Set", [](int32_t id, script::LuaValue payload, int32_t value) {
        PendingReplyList::GetInstance().Set(id, std::move(payload), value);
      })
      .Static("Remove", [](int32_t id) { return PendingReplyList::GetInstance().Remove(id); })
      .Static("Clear", [] { PendingReplyList::GetInstance().Clear(); })
      .Static("Count", [] { return PendingReplyList::GetInstance().Count(); })
      .Static("GetAt", [](int index) {
        auto entry = PendingReplyList::GetInstance().GetAt(index);
        // A missing entry is an error here, while TryGet hands its result on as it is. If GetAt
        // finds nothing at 7, the script gets "no pending reply at index 7".
        if (!entry) throw std::out_of_range("no pending reply at index " + std::to_string(index));
        return entry;
      })
      .Static("TryGet", [](int32_t id) { return PendingReplyList::GetInstance().TryGet(id); });
  Class<LobbyCallbackHolder>(L, "LobbyCallbackHolder")
      .Static("GetValue", [] { return LobbyCallbackHolder::GetInstance().GetValue(); })
      .Static("SetValue", [](int32_t v) { LobbyCallbackHolder::GetInstance().SetValue(v); })
      .Static("RunPending", [] { LobbyCallbackHolder::GetInstance().RunPending(); });
  // The battle regions and the player's choice among them.
  using session::RegionEntry;
  using session::ServerDataManagerB;
  Class<RegionEntry>(L, "RegionEntry")
      .Property("Endpoint", &RegionEntry::endpoint)
      .Property("Id", &RegionEntry::id)
      .Property("Kind", &RegionEntry::kind)
      .Property("Value", &RegionEntry::value)
      .Property("ReportText", &RegionEntry::reportText);
  // Scripts know this class as RegionList, which differs from its C++ name, so a search for either
  // name alone finds half of the uses.
  Class<ServerDataManagerB>(L, "RegionList")
      .Static("GetStoredInt", [] { return ServerDataManagerB::GetInstance().GetStoredInt(); })
      .Static("SetSelected", [](int id) { ServerDataManagerB::GetInstance().SetSelected(id); })
      .Static("GetAutoSelect", [] { return ServerDataManagerB::GetInstance().GetAutoSelect(); })
      .Static("SetAutoSelect", [](bool on) { ServerDataManagerB::GetInstance().SetAutoSelect(on); })
      .Static("SetRaw", [](bool on, int id) { ServerDataManagerB::GetInstance().SetRaw(on, id); })
      .Static("GetCount", [] { return ServerDataManagerB::GetInstance().GetCount(); })
      .Static("GetIds", [] { return ServerDataManagerB::GetInstance().GetIds(); })
      .Static("GetValue", [](int id) { return ServerDataManagerB::GetInstance().GetValue(id); })
      .Static("SetValue", [](int id, int value) { ServerDataManagerB::GetInstance().SetValue(id, value); })
      // A copy, or nil: the list may be replaced while the script holds it.
      .Static("GetRegion",
              [](int id) -> std::shared_ptr<RegionEntry> {
                const RegionEntry* region = ServerDataManagerB::GetInstance().GetRegion(id);
                // What a script writes to the fields of this copy does not reach the stored
                // region. SetValue is the call that goes through the manager.
                return region ? std::make_shared<RegionEntry>(*region) : nullptr;
              })
      .Static("ForEachRegion",
              [](std::function<void(RegionEntry)> visit) {
                // The script function takes each region by value, so it sees a copy as with
                // GetRegion. visit is captured by reference and is gone after this call, so the
                // inner lambda must not be kept beyond it.
                ServerDataManagerB::GetInstance().ForEachRegion([&](const RegionEntry& r) { visit(r); });
              })
      .Static("SelectFirst", [] { ServerDataManagerB::GetInstance().SelectFirst(); })
      .Static("AutoSelect", [] { ServerDataManagerB::GetInstance().AutoSelect(); });
  Class<MarkedPlayerSet>(L, "MarkedPlayerSet")
      .Static("ChangedEvent", [] { return MarkedPlayerSet::ChangedEvent(); })
      .Static("Contains", [](int64_t id) { return MarkedPlayerSet::GetInstance().Contains(id); })
      .Static("Add", [](int64_t id) { MarkedPlayerSet::GetInstance().Add(id); })
      .Static("Clear", [] { MarkedPlayerSet::GetInstance().Clear(); })
      .Static("GetSelectedId", [] { return MarkedPlayerSet::GetInstance().GetSelectedId(); })
      .Static("SetSelectedId", [](int32_t id) { MarkedPlayerSet::GetInstance().SetSelectedId(id); })
      .Static("GetFlag", [] { return MarkedPlayerSet::GetInstance().GetFlag(); })
      .Static("SetFlag", [](bool flag) { MarkedPlayerSet::GetInstance().SetFlag(flag); });
}

// Pairs of (entry id, value) from a script's list of two-number lists.
battle::MatchReport::IdValues IdValuePairs(const std::vector<std::vector<int32_t>>& list) {
  // The pairs keep the order of the script's list, and duplicate ids are not merged. An empty list
  // gives an empty result.
  battle::MatchReport::IdValues out;
  out.reserve(list.size());
  for (const auto& pair : list) {
    // {{7, 3}, {9, 1}} becomes (7, 3) and (9, 1), while an inner list such as {7} or {7, 3, 1}
    // throws and the pairs gathered so far are dropped.
    if (pair.size() != 2) throw std::invalid_argument("an entry's value is a list of its id and its value");
    out.emplace_back(pair[0], pair[1]);
  }
  return out;
}

// The match report as the match-setup screens read it: its sides, entries and choices.
void OpenMatchReport(lua_State* L) {
  using script::binding::Class;
  using battle::MatchChoiceRules;
  using battle::MatchReport;
  using battle::SideReport;
  // GetMemberIds dereferences the pointer it gets from the side, which must therefore not be null,
  // and returns the list by value. A script can thus call RemoveMember while walking the ids it
  // was given.
  Class<SideReport>(L, "SideReport")
      .Property("SideValueA", &SideReport::GetSideValueA)
      .Property("Status", &SideReport::GetStatus)
      .Property("Value", &SideReport::GetValue)
      .Method("GetMemberIds", [](const SideReport& side) { return *side.GetMemberIds(); })
      .Method("GetMemberValue", &SideReport::GetMemberValue)
      .Method("RemoveMember", &SideReport::RemoveMember);
  // The properties are bound through getters alone, so scripts read the report here but do not
  // assign to it. Flag is cast to a 32-bit integer on the way out.
  Class<MatchReport>(L, "MatchReport")
      .Property("LocalId", &MatchReport::GetLocalId)
      .Property("FirstChoiceId", &MatchReport::GetFirstChoiceId)
      .Property("Flag", [](const MatchReport& r) { return static_cast<int32_t>(r.GetFlag()); })
      .Property("Value2", &MatchReport::GetValue2)
      .Property("Value3", &MatchReport::GetValue3)
      .Property("CountdownSeconds", &MatchReport::GetCountdownSeconds)
      .Property("FirstSide", &MatchReport::GetFirstSide)
      .Property("SecondSide", &MatchReport::GetSecondSide)
      .Method("FindEntry", &MatchReport::FindEntry)
      .Method("GetLocalEntry", &MatchReport::GetLocalEntry)
      .Method("GetChoiceIds", [](const MatchReport& r) {
        // Only the ids of the choices go out, in the order of the report's list, which is expected
        // to be non-null.
        std::vector<int32_t> ids;
        for (const auto& choice : *r.GetChoices()) ids.push_back(choice.Id);
        return ids;
      });
  Class<MatchChoiceRules>(L, "MatchChoiceRules")
      .Static("Create", [](std::shared_ptr<MatchReport> report) {
        // The check has to stand before the move, which leaves the local pointer empty.
        if (!report) throw std::invalid_argument("MatchChoiceRules.Create needs a match report");
        return MatchChoiceRules::Create(std::move(report));
      })
      .Static("GetChoiceText", &MatchChoiceRules::GetChoiceText)
      .Static("FormatDuration", &MatchChoiceRules::FormatDuration)
      .Property("FirstChoiceId", &MatchChoiceRules::GetFirstChoiceId)
      .Method("IsOpen", &MatchChoiceRules::IsOpen)
      .Method("CheckAndHint", &MatchChoiceRules::CheckAndHint)
      .Method("HasTeammateWithValue", &MatchChoiceRules::HasTeammateWithValue);
}

void OpenCurrentMatch(lua_State* L) {
  using script::binding::Class;
  using battle::CurrentObjectHolder;
  using battle::MatchMember;
  Class<MatchMember>(L, "MatchMember")
      .Property("Id", &MatchMember::Id)
      .Property("Value", &MatchMember::Value)
      .Property("StateFlag", &MatchMember::StateFlag)
      .Property("Arrived", &MatchMember::Arrived)
      .Property("Highlighted", &MatchMember::Highlighted)
      .Property("Progress", &MatchMember::Progress)
      .Property("Name", &MatchMember::Name)
      .Property("ItemIds", &MatchMember::ItemIds);
  // The report classes are opened ahead of the holder, whose GetReport hands such a report to the
  // scripts.
  OpenMatchReport(L);
  // H captures nothing, so each lambda below carries a copy at no cost and asks for the holder
  // when it is called, not when it is bound.
  auto H = [] () -> CurrentObjectHolder& { return CurrentObjectHolder::GetInstance(); };
  Class<CurrentObjectHolder>(L, "CurrentObjectHolder")
      .Static("GetMatchKind", [H] { return H().GetMatchKind(); })
      .Static("HasReport", [H] { return H().GetReport() != nullptr; })
      .Static("GetReport", [H] { return H().GetReport(); })
      .Static("GetCurrent", [H] { return H().GetCurrent(); })
      .Static("ApplyToReport",
              [H](std::vector<std::vector<int32_t>> listA, std::vector<std::vector<int32_t>> listB) {
                // Both lists are converted before ApplyToReport is entered, so a malformed pair in
                // either of them throws while the report is still unchanged.
                H().ApplyToReport(IdValuePairs(listA), IdValuePairs(listB));
              })
      .Static("FinishMatch", [H] { H().FinishMatch(); })
      .Static("ShowResults", [H] { H().ShowResults(); })
      .Static("CloseMatchViews", [H] { H().CloseMatchViews(); })
      .Static("ClearReport", [H] { H().ClearReport(); })
      .Static("DropReport", [H] { H().DropReport(); })
      .Static("UpdateEntry", [H](int32_t id, int32_t value, std::vector<int32_t> items) {
        H().UpdateEntry(id, value, std::move(items));
      })
      .Static("SetEntryFlag", [H](int32_t id, int32_t mode) { return H().SetEntryFlag(id, mode); })
      .Static("SetEntryValue", [H](int32_t id, int32_t value) { H().SetEntryValue(id, value); })
      .Static("RefreshRoomView", [H] { H().RefreshRoomView(); })
      .Static("Noop", [H] { H().Noop(); })
      .Static("SetReady", [H](int32_t id) { H().SetReady(id); })
      .Static("ClearReady", [H](int32_t id) { H().ClearReady(id); })
      .Static("MarkEntryDone", [H](int32_t id) { H().MarkEntryDone(id); })
      .Static("FindEntry", [H](int32_t id) { return H().FindEntry(id); })
      .Static("SetEntryHighlight", [H](int32_t id) { return H().SetEntryHighlight(id); })
      .Static("ClearEntryHighlight", [H](int32_t id) { return H().ClearEntryHighlight(id); })
      .Static("IsEntryHighlighted", [H](int32_t id) { return H().IsEntryHighlighted(id); })
      .Static("RemoveEntry", [H](int32_t id) { H().RemoveEntry(id); })
      .Static("GetFirstSideKey", [H] { return H().GetFirstSideKey(); })
      .Static("GetSecondSideKey", [H] { return H().GetSecondSideKey(); })
      .Static("GetEntryTextByRow23", &CurrentObjectHolder::GetEntryTextByRow23)
      .Static("GetEntryText", &CurrentObjectHolder::GetEntryText);
}

}  // namespace

// The report classes have no call of their own in this function, because OpenCurrentMatch already
// opens them. A further call to OpenMatchReport would register them twice.
void OpenSessionDataBinding(lua_State* L) {
  OpenHolders(L);
  OpenCurrentMatch(L);
  using battle::PlayerFlagTable;
  // These lambdas call statics of the table directly. Values are 64-bit integers stored by name,
  // and the optionValue hook set in InstallSessionHooks looks names up in the same class, so what
  // a script sets here can be seen there.
  script::binding::Class<PlayerFlagTable>(L, "PlayerFlagTable")
      .Static("Set", [](std::string name, int64_t value) { PlayerFlagTable::Set(name, value); })
      .Static("Get", [](std::string name) { return PlayerFlagTable::Get(name); })
      .Static("IsLoaded", [] { return PlayerFlagTable::IsLoaded(); })
      .Static("Reset", [] { PlayerFlagTable::Reset(); })
      .Static("ChangedEvent", [] { return PlayerFlagTable::ChangedEvent(); });
  OpenClock(L);
  OpenRegistry(L);
  OpenPlayerInfo(L);
  OpenRecords(L);
}

}  // namespace kestrel::app
