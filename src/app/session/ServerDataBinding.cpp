// The server-data managers as the scripts reach them: activities, the reward
// track, character loadouts, timed prompts and seen flags. Callbacks are
// assigned with the Set... functions (nil clears one).
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/session/ScriptFunction.h"
#include "app/session/SessionBinding.h"
#include "engine/GameObject.h"
#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "session/ActivityManager.h"
#include "session/LoadoutManager.h"
#include "session/RewardTrackManager.h"
#include "session/TimedPromptQueue.h"
#include "session/player/SeenFlagTracker.h"

namespace kestrel::app {

namespace {

using script::binding::Class;
using GameObjectRef = engine::Ref<engine::GameObject>;

// Registers the activity records and their manager on the Lua state. The quoted names are what
// scripts look up, so a C++ member can be renamed freely while a changed string breaks the scripts
// that use it.
void OpenActivities(lua_State* L) {
  using namespace session;
  // Finds the singleton when a script calls, not while registering, so no instance pointer is
  // stored in the registered functions. It captures nothing, which makes the copy in each closure
  // below cost next to nothing.
  auto self = [] { return &ActivityManager::GetInstance(); };
  Class<ActivityReward>(L, "ActivityReward")
      .Property("Id", &ActivityReward::id)
      .Property("State", &ActivityReward::state)
      .Property("Flag", &ActivityReward::flag)
      .Property("Extra", &ActivityReward::extra);
  // Stands ahead of TaskActivity and ExchangeActivity, which both name it as their base class;
  // keep that order when adding another kind of activity. HasClaimable is a method because it is
  // worked out on each call, while the properties are plain fields.
  Class<ActivityEntry>(L, "ActivityEntry")
      .Property("Id", &ActivityEntry::id)
      .Property("Priority", &ActivityEntry::priority)
      .Property("ColumnSeven", &ActivityEntry::columnSeven)
      .Property("Kind", &ActivityEntry::kind)
      .Property("ColumnFive", &ActivityEntry::columnFive)
      .Property("Rewards", &ActivityEntry::rewards)
      .Method("HasClaimable", [](const ActivityEntry& e) { return e.HasClaimable(); });
  // Owner goes through a getter that returns a copy of the field, so a script can read a task's
  // owner but has no setter for it. CanRedeem here asks the task alone; the manager's function of
  // the same name also takes the owning activity.
  Class<ActivityTask>(L, "ActivityTask")
      .Property("Id", &ActivityTask::id)
      .Property("Limit", &ActivityTask::limit)
      .Property("Done", &ActivityTask::done)
      .Property("Muted", &ActivityTask::muted)
      .Property("ScriptFlag", &ActivityTask::scriptFlag)
      .Property("Owner", [](const ActivityTask& t) { return t.owner; })
      .Method("CanRedeem", [](const ActivityTask& t) { return t.CanRedeem(); });
  // SetItemCount adds the item or overwrites its count, storing the number as given. It touches
  // neither TrackedItems nor any callback, so a script that wants the change shown has to see to
  // that itself.
  Class<TaskActivity, ActivityEntry>(L, "TaskActivity")
      .Property("EndTime", &TaskActivity::endTime)
      .Property("Tasks", &TaskActivity::tasks)
      .Property("TrackedItems", &TaskActivity::trackedItems)
      .Method("GetItemCount",
              [](const TaskActivity& a, int32_t item) -> std::optional<int32_t> {
                // Searched with find because operator[] would add a zero entry for each unknown
                // item asked about. With a count of 0 stored for item 5, item 5 gives 0 while item
                // 6 gives no value, so a script can tell "none left" from "not known".
                auto it = a.itemCounts.find(item);
                // The explicit optional gives both branches one type; nullopt and a bare integer
                // have none in common and would not compile.
                return it == a.itemCounts.end() ? std::nullopt : std::optional<int32_t>(it->second);
              })
      .Method("SetItemCount", [](TaskActivity& a, int32_t item, int32_t count) { a.itemCounts[item] = count; });
  // Takes the activity's common properties from its base and adds only the two lookups by item.
  Class<ExchangeActivity, ActivityEntry>(L, "ExchangeActivity")
      .Method("GetGroupOf", [](const ExchangeActivity& a, int32_t item) { return a.GetGroupOf(item); })
      .Method("GetGroupValue", [](const ExchangeActivity& a, int32_t item) { return a.GetGroupValue(item); });
  // Functions that capture `self` work on the instance, the others on static members, so the slot
  // range belongs to the class and not to the instance. The Get and Set pairs only read or assign
  // their field and start no refresh. A SetOn function replaces the callback held before, so two
  // scripts cannot both listen through one. ScriptFunction throws for a value that is neither a
  // function nor nil before the assignment happens, which leaves the earlier callback in place.
  Class<ActivityManager>(L, "ActivityManager")
      .Constant("DropOthers", std::string(ActivityManager::kDropOthers))
      .Constant("DropMain", std::string(ActivityManager::kDropMain))
      .Static("Subscribe", [self] { self()->Subscribe(); })
      .Static("Unsubscribe", [self] { self()->Unsubscribe(); })
      .Static("ResetLoaded", [self] { self()->ResetLoaded(); })
      .Static("IsLoaded", [self] { return self()->IsLoaded(); })
      .Static("RequestAll", [] { ActivityManager::RequestAll(); })
      .Static("Claim", [](int32_t a, int32_t r) { ActivityManager::Claim(a, r); })
      .Static("RequestTaskState", [](int32_t a) { ActivityManager::RequestTaskState(a); })
      .Static("Exchange", [](int32_t a, int32_t b) { ActivityManager::Exchange(a, b); })
      .Static("FindActivity", [self](int32_t id) { return self()->FindActivity(id); })
      .Static("FindReward", [self](int32_t a, int32_t r) { return self()->FindReward(a, r); })
      .Static("RefreshFlags", [self] { self()->RefreshFlags(); })
      .Static("ShowNextNotice", [self] { self()->ShowNextNotice(); })
      .Static("DropNotices", [self](const std::string& kind) { self()->DropNotices(kind); })
      .Static("ClearNotices", [self] { self()->ClearNotices(); })
      .Static("SortRewards", [](ActivityEntry* e) {
        // SortRewards takes a reference, so a null entry is dropped here before it would be
        // dereferenced. CanRedeem below likewise answers false for a null task, but passes the
        // owner on as it is, null included.
        if (e) ActivityManager::SortRewards(*e);
      })
      .Static("CanRedeem",
              [](TaskActivity* owner, ActivityTask* task) { return task && ActivityManager::CanRedeem(owner, *task); })
      .Static("IsReminderOn", [](int32_t a, int32_t t) { return ActivityManager::IsReminderOn(a, t); })
      .Static("SetReminder", [self](int32_t a, int32_t t, bool on) { self()->SetReminder(a, t, on); })
      .Static("GetSortedActivities", [self] { return self()->SortedActivities(); })
      .Static("GetNotices", [self] { return self()->Notices(); })
      .Static("GetMainClaimable", [self] { return self()->MainClaimable(); })
      .Static("GetMainUnclaimed", [self] { return self()->MainUnclaimed(); })
      .Static("GetOthersClaimable", [self] { return self()->OthersClaimable(); })
      .Static("GetRecommendedId", [self] { return self()->RecommendedId; })
      .Static("SetRecommendedId", [self](int32_t v) { self()->RecommendedId = v; })
      .Static("GetNoticesEnabled", [self] { return self()->NoticesEnabled; })
      .Static("SetNoticesEnabled", [self](bool v) { self()->NoticesEnabled = v; })
      .Static("GetMainActivity", [self] { return self()->MainActivity; })
      .Static("SetMainActivity", [self](std::shared_ptr<ActivityEntry> e) { self()->MainActivity = std::move(e); })
      .Static("GetSlotRangeFirst", [] { return ActivityManager::SlotRangeFirst; })
      .Static("SetSlotRangeFirst", [](int32_t v) { ActivityManager::SlotRangeFirst = v; })
      .Static("GetSlotRangeLast", [] { return ActivityManager::SlotRangeLast; })
      .Static("SetSlotRangeLast", [](int32_t v) { ActivityManager::SlotRangeLast = v; })
      .Static("SetOnListChanged", [self](script::LuaValue fn) { self()->ListChanged = ScriptFunction<>(fn); })
      .Static("SetOnClaimResult",
              [self](script::LuaValue fn) { self()->ClaimResult = ScriptFunction<int32_t, int32_t, bool>(fn); })
      .Static("SetOnMainBadgeChanged", [self](script::LuaValue fn) { self()->MainBadgeChanged = ScriptFunction<bool>(fn); })
      .Static("SetOnMainClaimableChanged",
              [self](script::LuaValue fn) { self()->MainClaimableChanged = ScriptFunction<bool>(fn); })
      .Static("SetOnOthersClaimableChanged",
              [self](script::LuaValue fn) { self()->OthersClaimableChanged = ScriptFunction<bool>(fn); })
      .Static("SetOnTaskStateChanged",
              [self](script::LuaValue fn) { self()->TaskStateChanged = ScriptFunction<int32_t>(fn); });
}

// Registers the reward track's records and its manager. Claim, SendPair, SetComponentValue and
// PlayState go to static members and need no instance; the rest reach the singleton through
// `self`.
void OpenRewardTrack(lua_State* L) {
  using namespace session;
  auto self = [] { return &RewardTrackManager::GetInstance(); };
  Class<TrackLevel>(L, "TrackLevel")
      .Property("Id", &TrackLevel::Id)
      .Property("State", &TrackLevel::State)
      .Property("Position", &TrackLevel::Position)
      .Property("Amount", &TrackLevel::Amount);
  Class<TrackTask>(L, "TrackTask")
      .Property("Id", &TrackTask::Id)
      .Property("State", &TrackTask::State)
      .Property("Threshold", &TrackTask::Threshold)
      .Property("Amount", &TrackTask::Amount);
  // The two sides of a pair have an id and a state each, so one side can change while the other
  // stays as it is. Only the other side carries a value besides.
  Class<TrackRewardPair>(L, "TrackRewardPair")
      .Property("Key", &TrackRewardPair::Key)
      .Property("SideOneId", &TrackRewardPair::SideOneId)
      .Property("OtherSideId", &TrackRewardPair::OtherSideId)
      .Property("SideOneState", &TrackRewardPair::SideOneState)
      .Property("OtherSideState", &TrackRewardPair::OtherSideState)
      .Property("OtherSideValue", &TrackRewardPair::OtherSideValue);
  // The types given to ScriptFunction decide what a script's callback receives: one integer for a
  // changed step or a claim, one boolean for the claimable state, nothing for an applied state.
  // Change them together with the manager's field, since std::function converts between numeric
  // argument types without a compile error.
  Class<RewardTrackManager>(L, "RewardTrackManager")
      .Static("Subscribe", [self] { self()->Subscribe(); })
      .Static("Unsubscribe", [self] { self()->Unsubscribe(); })
      .Static("Reset", [self] { self()->Reset(); })
      .Static("RequestState", [self] { self()->RequestState(); })
      .Static("Claim", [](int32_t id) { RewardTrackManager::Claim(id); })
      .Static("SendPair", [](int32_t a, int32_t b) { RewardTrackManager::SendPair(a, b); })
      .Static("SetOption", [self](int32_t v) { self()->SetOption(v); })
      .Static("GetOption", [self] { return self()->GetOption(); })
      .Static("RefreshFlag", [self] { return self()->RefreshFlag(); })
      .Static("FirstClaimableStep", [self] { return self()->FirstClaimableStep(); })
      .Static("HasClaimableLevelOrTask", [self] { return self()->HasClaimableLevelOrTask(); })
      .Static("HasClaimablePair", [self](int32_t level) { return self()->HasClaimablePair(level); })
      .Static("GetProgressFraction", [self] { return self()->GetProgressFraction(); })
      .Static("SetComponentValue",
              [](GameObjectRef object, float value) { RewardTrackManager::SetComponentValue(object, value); })
      .Static("PlayState",
              [](GameObjectRef object, const std::string& state) { RewardTrackManager::PlayState(object, state); })
      .Static("IsReady", [self] { return self()->IsReady(); })
      .Static("IsReceived", [self] { return self()->IsReceived(); })
      .Static("GetLevels", [self] { return self()->Levels(); })
      .Static("GetTasks", [self] { return self()->Tasks(); })
      .Static("GetPairs", [self] { return self()->PairList(); })
      .Static("GetThresholds", [self] { return self()->Thresholds(); })
      .Static("GetMaxAmount", [self] { return self()->MaxAmount(); })
      .Static("GetMaxThreshold", [self] { return self()->MaxThreshold(); })
      .Static("GetValueA", [self] { return self()->GetValueA(); })
      .Static("GetValueB", [self] { return self()->GetValueB(); })
      .Static("HasClaimable", [self] { return self()->HasClaimable(); })
      .Static("SetOnStepChanged", [self](script::LuaValue fn) { self()->StepChanged = ScriptFunction<int32_t>(fn); })
      .Static("SetOnStateApplied", [self](script::LuaValue fn) { self()->StateApplied = ScriptFunction<>(fn); })
      .Static("SetOnClaimableChanged",
              [self](script::LuaValue fn) { self()->ClaimableChanged = ScriptFunction<bool>(fn); })
      .Static("SetOnClaimed", [self](script::LuaValue fn) { self()->Claimed = ScriptFunction<int32_t>(fn); });
}

// Registers a character's loadout and the manager that holds the loadouts. PlayState is bound here
// to LoadoutManager's own function, separate from the one of the same name on RewardTrackManager.
void OpenLoadouts(lua_State* L) {
  using namespace session;
  auto self = [] { return &LoadoutManager::GetInstance(); };
  // The four slots are plain fields, while the variant of slot one has a getter and a setter of
  // its own. SetSlotOneVariant takes the loadout by non-const reference and so writes to the very
  // object it is called on. GetVariant and Uses are asked with an item, not with a slot number.
  Class<CharacterLoadout>(L, "CharacterLoadout")
      .Property("CharacterId", &CharacterLoadout::characterId)
      .Property("SlotOne", &CharacterLoadout::slotOne)
      .Property("SlotTwo", &CharacterLoadout::slotTwo)
      .Property("SlotThree", &CharacterLoadout::slotThree)
      .Property("SlotFour", &CharacterLoadout::slotFour)
      .Method("GetSlotOneVariant", [](const CharacterLoadout& l) { return l.GetSlotOneVariant(); })
      .Method("SetSlotOneVariant", [](CharacterLoadout& l, int32_t v) { l.SetSlotOneVariant(v); })
      .Method("GetVariant", [](const CharacterLoadout& l, int32_t item) { return l.GetVariant(item); })
      .Method("Uses", [](const CharacterLoadout& l, int32_t item) { return l.Uses(item); });
  // SendChange needs the slot as well as the item, while Equip is given no slot. An item filter is
  // set through FilterByItem; GetFiltered takes no item and reads what the manager holds.
  Class<LoadoutManager>(L, "LoadoutManager")
      .Static("Subscribe", [self] { self()->Subscribe(); })
      .Static("Unsubscribe", [self] { self()->Unsubscribe(); })
      .Static("Reset", [self] { self()->Reset(); })
      .Static("RequestAll", [] { LoadoutManager::RequestAll(); })
      .Static("SendChange", [self](int32_t c, int32_t slot, int32_t item) { self()->SendChange(c, slot, item); })
      .Static("GetOrCreate", [self](int32_t c) { return self()->GetOrCreate(c); })
      .Static("FilterByItem", [self](int32_t item) { return self()->FilterByItem(item); })
      .Static("Equip", [self](int32_t c, int32_t item) { self()->Equip(c, item); })
      .Static("ResetSlotOneVariant", [self](int32_t c) { self()->ResetSlotOneVariant(c); })
      .Static("DefaultVariant", [](int32_t item) { return LoadoutManager::DefaultVariant(item); })
      .Static("PlayState",
              [](GameObjectRef object, const std::string& state) { LoadoutManager::PlayState(object, state); })
      .Static("GetSorted", [self] { return self()->Sorted(); })
      .Static("GetFiltered", [self] { return self()->Filtered(); });
}

// Registers the prompt queue alone: its entries have no script type, so scripts see the current
// prompt only through the getters for its text, count, code and remaining time.
void OpenPrompts(lua_State* L) {
  using namespace session;
  auto self = [] { return &TimedPromptQueue::GetInstance(); };
  // IsTimerDone and GetTimerDone call two different methods of the queue, as do IsCodeReady and
  // GetCodeReady, so neither pair is a set of aliases; compare the methods before swapping one for
  // the other in a script. The two callbacks carry no arguments, so a listener reads the new state
  // through the getters.
  Class<TimedPromptQueue>(L, "TimedPromptQueue")
      .Static("BindScriptFunctions", [self] { self()->BindScriptFunctions(); })
      .Static("Subscribe", [self] { self()->Subscribe(); })
      .Static("Unsubscribe", [self] { self()->Unsubscribe(); })
      .Static("Request", [self] { self()->Request(); })
      .Static("SendAck", [] { TimedPromptQueue::SendAck(); })
      .Static("Enqueue", [self](const std::string& text, int32_t count, int32_t code, float seconds) {
        // The count comes before the code and both are integers, so a script that swaps them gets
        // no type error. The seconds are a float and may have a fraction.
        self()->Enqueue(text, count, code, seconds);
      })
      .Static("ClearEntries", [self] { self()->ClearEntries(); })
      .Static("TakeHead", [self] { self()->TakeHead(); })
      .Static("ConsumeOne", [self] { self()->ConsumeOne(); })
      .Static("SetPollEnabled", [self](bool on) { self()->SetPollEnabled(on); })
      .Static("IsTimerDone", [self] { return self()->IsTimerDone(); })
      .Static("IsCodeReady", [self] { return self()->IsCodeReady(); })
      .Static("GetCurrentText", [self] { return self()->GetCurrentText(); })
      .Static("GetRemaining", [self] { return self()->GetRemaining(); })
      .Static("GetCurrentCode", [self] { return self()->GetCurrentCode(); })
      .Static("GetTimerDone", [self] { return self()->GetTimerDone(); })
      .Static("GetCodeReady", [self] { return self()->GetCodeReady(); })
      .Static("GetCanAct", [self] { return self()->GetCanAct(); })
      .Static("GetCurrentCount", [self] { return self()->GetCurrentCount(); })
      .Static("SetOnChanged", [self](script::LuaValue fn) { self()->Changed = ScriptFunction<>(fn); })
      .Static("SetOnSecond", [self](script::LuaValue fn) { self()->SecondCallback = ScriptFunction<>(fn); });
}

using ScriptPairs = std::optional<std::vector<std::vector<script::LuaValue>>>;

// {text, mask} pairs from the scripts; a pair of another shape is refused.
std::vector<session::SeenFlagTracker::Pair> Pairs(const std::vector<std::vector<script::LuaValue>>& list,
                                                  const char* what) {
  // Built apart from the tracker, so a list refused halfway has changed nothing there. Order and
  // duplicates are kept, and an empty list gives an empty vector.
  std::vector<session::SeenFlagTracker::Pair> pairs;
  for (const auto& pair : list) {
    // The size is tested first because the two reads after it would otherwise run past the end of
    // a short pair. {"a", 3} and {"a", 3, 9} both pass, the 9 being ignored; {"a"} and {3, "a"}
    // are refused.
    if (pair.size() < 2 || !pair[0].IsString() || !pair[1].IsInteger()) {
      // `what` is the script function's name, so the error tells which call had the bad list, as
      // in "LoadSeen: each pair is {text, mask}".
      throw std::invalid_argument(std::string(what) + ": each pair is {text, mask}");
    }
    pairs.emplace_back(pair[0].AsString(), pair[1].AsInteger());
  }
  return pairs;
}

// Registers the tracker of flagged and seen ids. Masks are taken as 64 bits wide, unlike the
// 32-bit ids, so a mask with only bit 40 set (1099511627776) arrives whole.
void OpenSeenFlags(lua_State* L) {
  using session::SeenFlagTracker;
  auto self = [] { return &SeenFlagTracker::GetInstance(); };
  // Scripts that need the key prefix or a badge path should read these constants, as a literal
  // copy in a script would go stale when the C++ value changes. RegisterBadges is static and needs
  // no instance.
  Class<SeenFlagTracker>(L, "SeenFlagTracker")
      .Constant("SeenKeyPrefix", std::string(SeenFlagTracker::kSeenKeyPrefix))
      .Constant("BadgePathA", std::string(SeenFlagTracker::kBadgePathA))
      .Constant("BadgePathB", std::string(SeenFlagTracker::kBadgePathB))
      .Static("RegisterBadges", [] { SeenFlagTracker::RegisterBadges(); })
      .Static("Reset", [self] { self()->Reset(); })
      .Static("SetFlaggedGroup", [self](const std::string& g, int64_t mask) { self()->SetFlaggedGroup(g, mask); })
      .Static("ResetFlagged",
              [self](ScriptPairs list) {
                // No list and an empty list stay apart: nil arrives as a null pointer, {} as a
                // pointer to an empty vector. The return ends the lambda here, so the list is not
                // read when there is none.
                if (!list) return self()->ResetFlagged(nullptr);
                // Converted before the tracker is called, so a malformed pair throws while the
                // flags are still as they were.
                const auto pairs = Pairs(*list, "ResetFlagged");
                // The vector lives only until this lambda ends, so the pointer is good for the
                // length of the call and must not be kept.
                self()->ResetFlagged(&pairs);
              })
      .Static("LoadSeen",
              [self](ScriptPairs list) {
                // The same split as in ResetFlagged: nil becomes a null pointer and is not turned
                // into an empty list.
                if (!list) return self()->LoadSeen(nullptr);
                const auto pairs = Pairs(*list, "LoadSeen");
                // Again a pointer to a local, valid only during the call.
                self()->LoadSeen(&pairs);
              })
      .Static("IsFlagged", [self](int32_t id) { return self()->IsFlagged(id); })
      .Static("IsNew", [self](int32_t id) { return self()->IsNew(id); })
      .Static("CountNew", [self] { return self()->CountNew(); })
      .Static("MarkSeen", [self](int32_t id) { self()->MarkSeen(id); });
}

}  // namespace

// The one function here that other code can call; the Open functions above are local to this
// source. A new manager needs an Open function of its own and a call here, or the scripts will not
// see it.
void OpenServerDataBinding(lua_State* L) {
  // None of the five groups names a type of another, so their order is free; only the order inside
  // a group matters, where a base class comes before the classes built on it.
  OpenActivities(L);
  OpenRewardTrack(L);
  OpenLoadouts(L);
  OpenPrompts(L);
  OpenSeenFlags(L);
}

}  // namespace kestrel::app
