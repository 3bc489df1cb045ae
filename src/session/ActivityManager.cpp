/*
 * Holds the activities the lobby server reports and derives from them the display order, the
 * claimable flags and the queue of notices. OnLobbyMessage routes each message by tag: a full list
 * or a single record goes through BuildActivity and then FinishRebuild, while smaller messages
 * patch entries in place. activities_ and sorted_ share the same entry objects, so a patch shows
 * in both, but an added or removed entry needs FinishRebuild to reach sorted_. Flags are computed
 * from sorted_ and passed on through optional callbacks. Notices are queued once and then shown
 * one per call until Reset.
 */
#include "session/ActivityManager.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "config/ConfigTables.h"
#include "config/tables/TableRules.h"
#include "config/tables/equipment_tables.gen.h"
#include "core/DecimalText.h"
#include "core/Log.h"
#include "engine/PlayerPrefs.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/lobby.gen.h"
#include "script/LuaHost.h"
#include "session/AppHooks.h"

namespace kestrel::session {

// Both ends are inclusive: the defaults span seven reward ids, 10000 to 10006, which FinishRebuild
// completes for activity 1.
int32_t ActivityManager::SlotRangeFirst = 10000;
int32_t ActivityManager::SlotRangeLast = 10006;

namespace {
constexpr int kListTag = 1097;
// Used in both directions: Claim sends its request under this tag and the answer comes back under
// it.
constexpr int kClaimTag = 1091;
constexpr int kClaimableTag = 1093;
constexpr int kTaskStateTag = 1095;
constexpr int kOneTag = 1114;
constexpr int kRefreshTag = 114;
constexpr int32_t kMainKind = 3;
constexpr int32_t kFlaggedKind = 2;
constexpr int32_t kSlotKind = 5;
constexpr int32_t kExchangeKind = 6;

// Null both when the table is absent and when it lacks the id; callers treat either as an unknown
// activity.
const config::ConfigRow03* RowOf(int32_t id) {
  auto table = config::ConfigTables::GetConfigTable03();
  return table ? table->GetRow(id) : nullptr;
}

bool IsTaskKind(int32_t kind) { return kind == 4 || kind == 8; }

// The orderings: each a strict weak order, ties by ascending id.
bool ById(const ActivityReward& a, const ActivityReward& b) { return a.id < b.id; }
// Claimed rewards last.
bool ClaimedLast(const ActivityReward& a, const ActivityReward& b) {
  // When the two differ, a goes first exactly if b is the claimed one, so returning cb is enough.
  const bool ca = a.state == kRewardTaken, cb = b.state == kRewardTaken;
  return ca != cb ? cb : a.id < b.id;
}
// Other kinds first, then kind 5, then kind 2.
int KindRank(int32_t kind) { return kind == kFlaggedKind ? 2 : kind == kSlotKind ? 1 : 0; }
// The id decides only within a rank: id 9 of kind 3 comes before id 1 of kind 5, which comes
// before id 4 of kind 2.
bool FullOrder(const ActivityManager::EntryPtr& a, const ActivityManager::EntryPtr& b) {
  const int ra = KindRank(a->kind), rb = KindRank(b->kind);
  return ra != rb ? ra < rb : a->id < b->id;
}
bool NoticeOrder(const ActivityManager::EntryPtr& a, const ActivityManager::EntryPtr& b) {
  return a->priority != b->priority ? a->priority < b->priority : a->id < b->id;
}
// A task counts as finished once done reaches limit, so 3 of 3 sorts behind 2 of 3 whatever their
// ids.
bool UnfinishedFirst(const std::shared_ptr<ActivityTask>& a, const std::shared_ptr<ActivityTask>& b) {
  const bool fa = a->done >= a->limit, fb = b->done >= b->limit;
  return fa != fb ? fb : a->id < b->id;
}

// Lets an ordering written on plain objects sort a list of shared pointers. The pointers are
// dereferenced unchecked, so the list must hold no null.
template <class T>
void SortBy(std::vector<std::shared_ptr<T>>& list, bool (*less)(const T&, const T&)) {
  std::stable_sort(list.begin(), list.end(), [less](const auto& a, const auto& b) { return less(*a, *b); });
}

// Both ids are part of the key, so a mute belongs to one task of one activity. Reading, writing
// and deleting must all build the key here to meet the same entry.
std::string ReminderKey(int32_t activityId, int32_t taskId) {
  return std::string(ActivityManager::kReminderKeyA) + std::to_string(activityId) + ActivityManager::kReminderKeyB +
         std::to_string(taskId);
}

// The hook is optional; when unset, notices are not held.
bool NoticesHeld() {
  const auto& held = AppHooks::ServerData().noticesHeld;
  return held && held();
}

void Call(const std::function<void(bool)>& callback, bool value) {
  if (callback) callback(value);
}
}  // namespace

// Kind 2 asks for more than a ready state: a ready reward with flag 0 does not count there, but
// would in another kind.
bool ActivityEntry::HasClaimable() const {
  return std::any_of(rewards.begin(), rewards.end(), [this](const auto& r) {
    return r->state == kRewardReady && (kind != kFlaggedKind || r->flag == 1);
  });
}

// Muting a task silences its redeemable state alone; a ready reward still makes the activity
// claimable.
bool TaskActivity::HasClaimable() const {
  if (ActivityEntry::HasClaimable()) return true;
  return std::any_of(tasks.begin(), tasks.end(),
                     [this](const auto& t) { return !t->muted && ActivityManager::CanRedeem(this, *t); });
}

bool ActivityTask::CanRedeem() const { return ActivityManager::CanRedeem(owner, *this); }

int32_t ExchangeActivity::GetGroupOf(int32_t itemId) const {
  auto it = itemGroups.find(itemId);
  return it == itemGroups.end() ? 0 : it->second;
}

// Goes from item to group to value. An item without a group is looked up as group 0, so it gets
// the value stored under 0 if there is one, otherwise 0.
int32_t ExchangeActivity::GetGroupValue(int32_t itemId) const {
  auto it = groupValues.find(GetGroupOf(itemId));
  return it == groupValues.end() ? 0 : it->second;
}

ActivityManager::ActivityManager()
    : LobbyHandlerSet({kListTag, kClaimTag, kClaimableTag, kTaskStateTag, kOneTag}, Attach::Repeat) {}

void ActivityManager::Subscribe() {
  loaded_ = false;
  AddLobbyHandlers();
}

void ActivityManager::RequestAll() { net::NetSend::Send(1090, std::make_shared<net::Lobby1090Request>(), true); }

void ActivityManager::Claim(int32_t activityId, int32_t rewardId) {
  auto request = std::make_shared<net::Lobby1091Request>();
  request->SetField0(activityId);
  request->SetField1(rewardId);
  net::NetSend::Send(kClaimTag, std::move(request), true);
}

void ActivityManager::RequestTaskState(int32_t activityId) {
  auto request = std::make_shared<net::Lobby1094Request>();
  request->SetField0(activityId);
  net::NetSend::Send(1094, std::move(request), true);
}

void ActivityManager::Exchange(int32_t a, int32_t b) {
  auto request = std::make_shared<net::Lobby1096Request>();
  request->SetField0(a);
  request->SetField1(b);
  net::NetSend::Send(1096, std::move(request), true);
}

// Searches sorted_, so an entry just built is not found until FinishRebuild has run.
ActivityManager::EntryPtr ActivityManager::FindActivity(int32_t id) const {
  for (const EntryPtr& entry : sorted_) {
    if (entry->id == id) return entry;
  }
  return nullptr;
}

std::shared_ptr<ActivityReward> ActivityManager::FindReward(int32_t activityId, int32_t rewardId) const {
  const config::ConfigRow03* row = RowOf(activityId);
  if (!row) return nullptr;
  // The lookup uses the row's column 0, so it succeeds only where that column equals the id the
  // entry was stored under.
  auto it = activities_.find(row->GetColumn0());
  if (it == activities_.end()) return nullptr;
  for (const auto& reward : it->second->rewards) {
    if (reward->id == rewardId) return reward;
  }
  return nullptr;
}

void ActivityManager::OnLobbyMessage(int tag, net::TaggedMessage& message) {
  switch (tag) {
    case kListTag:
      ApplyActivityList(message);
      break;
    case kTaskStateTag:
      ApplyTaskState(message);
      break;
    case kClaimableTag:
      if (auto* m = dynamic_cast<net::Lobby1093Request*>(&message)) {
        MarkClaimable(static_cast<int32_t>(m->GetField0()), static_cast<int32_t>(m->GetField1()));
      }
      break;
    case kOneTag:
      if (auto* m = dynamic_cast<net::Lobby1114Request*>(&message); m && m->GetField0()) {
        ReplaceActivity(*m->GetField0());
      }
      break;
    case kClaimTag:
      if (auto* m = dynamic_cast<net::Lobby1091Response*>(&message)) {
        ApplyClaimResult(static_cast<int32_t>(m->GetField0()), static_cast<int32_t>(m->GetField1()), m->GetField2());
        // The refresh requests below go out for refused claims and unknown rewards too, since this
        // call reports nothing back.
        for (int64_t kind : {1, 6}) {
          auto refresh = std::make_shared<net::Lobby114Request>();
          refresh->SetField0(kind);
          net::NetSend::Send(kRefreshTag, std::move(refresh), true);
        }
      }
      break;
    default:
      break;
  }
}

void ActivityManager::ApplyActivityList(const net::TaggedMessage& message) {
  auto* list = dynamic_cast<const net::Lobby1097Request*>(&message);
  if (!list) return;
  // Set before FinishRebuild, because building the queue may call ShowNextNotice, which returns at
  // once while this is false.
  loaded_ = true;
  activities_.clear();
  sorted_.clear();
  if (!list->HasField0()) return;
  for (const auto& record : list->GetField0()) {
    if (record) BuildActivity(*record);
  }
  FinishRebuild();
}

void ActivityManager::BuildActivity(const net::LobbyRecord098& record) {
  const auto id = static_cast<int32_t>(record.GetField0());
  const config::ConfigRow03* row = RowOf(id);
  if (!row) return;
  EntryPtr entry;
  const int32_t kind = row->GetColumn2();
  // The class picked here is what later dynamic_casts test, so a new kind with tasks must be added
  // to IsTaskKind to get its tasks built, sorted and updated.
  if (IsTaskKind(kind)) {
    entry = std::make_shared<TaskActivity>();
  } else if (kind == kExchangeKind) {
    entry = std::make_shared<ExchangeActivity>();
  } else {
    entry = std::make_shared<ActivityEntry>();
  }
  // Replaces an entry already stored under this id with a new object; nothing is carried over from
  // the old one.
  activities_[id] = entry;
  entry->id = id;
  entry->kind = kind;
  entry->columnFive = row->GetColumn5();
  entry->priority = row->GetColumn10();
  entry->columnSeven = row->GetColumn7();
  for (const auto& r : record.GetField2()) {
    // Null records are dropped here because later loops dereference the rewards without a check.
    if (!r) continue;
    entry->rewards.push_back(std::make_shared<ActivityReward>(
        ActivityReward{static_cast<int32_t>(r->GetField0()), static_cast<int32_t>(r->GetField1()),
                       static_cast<int32_t>(r->GetField2()), static_cast<int32_t>(r->GetField3())}));
  }

  if (auto* tasks = dynamic_cast<TaskActivity*>(entry.get())) {
    // 0 stands for no end time. An empty column leaves it so silently, while text that cannot be
    // read as a deadline also logs an error.
    tasks->endTime = 0;
    if (!row->GetColumn15().empty()) {
      if (std::optional<int64_t> end = config::EntryDeadlineSeconds(*row)) {
        tasks->endTime = *end;
      } else {
        Log::Error("Activity " + std::to_string(id) + ": the end time \"" + row->GetColumn15() +
                   "\" is not a date and a time, so it has none");
      }
    }
    tasks->itemCounts.clear();
    tasks->trackedItems.clear();
    for (int32_t item : row->GetColumn19()) {
      // Starting at 0 gives CanRedeem a number to work with before ApplyTaskState brings the real
      // count; an absent item would be reported as having no count.
      tasks->itemCounts[item] = 0;
      tasks->trackedItems.push_back(item);
    }
    tasks->tasks.clear();
    for (const config::EntryGoal& goal : config::EntryGoals(*row, config::ConfigTables::GetConfigTable04().get())) {
      const int32_t taskId = goal.Id;
      auto task = std::make_shared<ActivityTask>();
      task->id = taskId;
      // The configured limit holds until ApplyTaskState overwrites it with the server's.
      task->limit = goal.Limit;
      task->muted = engine::PlayerPrefs::GetInt(ReminderKey(id, taskId)) != 0;
      // A raw back pointer: CanRedeem on the task needs the activity to be alive, even if someone
      // else keeps the task.
      task->owner = tasks;
      tasks->tasks.push_back(std::move(task));
    }
    RequestTaskState(id);
  } else if (auto* exchange = dynamic_cast<ExchangeActivity*>(entry.get())) {
    exchange->groupValues.clear();
    for (const auto& value : record.GetField3()) {
      if (!value) continue;
      // Group keys arrive as text; one that does not parse as a 32-bit integer is skipped without
      // a log line.
      if (std::optional<int32_t> key = ParseInt32(value->GetField0())) {
        exchange->groupValues[*key] = static_cast<int32_t>(value->GetField1());
      }
    }
    exchange->itemGroups = config::EntryMemberGroups(*row, config::ConfigTables::GetConfigTable02().get());
  }
}

void ActivityManager::FinishRebuild() {
  if (auto it = activities_.find(1); it != activities_.end()) {
    auto& rewards = it->second->rewards;
    // The highest reward id sent splits the gaps. If 10002 and 10004 came, then 10000, 10001 and
    // 10003 are added as taken, and 10005 and 10006 as locked.
    int32_t last = SlotRangeFirst;
    for (const auto& r : rewards) last = std::max(last, r->id);
    // The 64-bit counter lets the loop end even if SlotRangeLast were the largest int32_t.
    for (int64_t j = SlotRangeFirst; j <= SlotRangeLast; ++j) {
      const bool present = std::any_of(rewards.begin(), rewards.end(), [j](const auto& r) { return r->id == j; });
      // Also keeps a repeated rebuild from adding slots twice when activity 1 itself was not
      // replaced.
      if (present) continue;
      rewards.push_back(std::make_shared<ActivityReward>(
          ActivityReward{static_cast<int32_t>(j), j > last ? kRewardLocked : kRewardTaken, 0, 0}));
    }
  }
  sorted_.clear();
  // Kinds without a sort keep the order of the record. For kind 3 this matters, because
  // RefreshFlags and MarkClaimable read its first reward.
  for (const auto& [id, entry] : activities_) {
    if (auto* tasks = dynamic_cast<TaskActivity*>(entry.get())) {
      SortTaskLists(*tasks);
    } else if (entry->kind == kSlotKind) {
      SortRewards(*entry);
    }
    sorted_.push_back(entry);
  }
  std::stable_sort(sorted_.begin(), sorted_.end(), FullOrder);
  // Runs before RefreshFlags since both may report the main badge, and the value from RefreshFlags
  // must be the last one heard. ListChanged follows, so its listener sees the new order and flags
  // together.
  BuildNoticeQueue();
  RefreshFlags();
  if (ListChanged) ListChanged();
}

void ActivityManager::SortRewards(ActivityEntry& entry) { SortBy(entry.rewards, &ById); }

void ActivityManager::SortTaskLists(TaskActivity& activity) {
  SortBy(activity.rewards, &ClaimedLast);
  std::stable_sort(activity.tasks.begin(), activity.tasks.end(), UnfinishedFirst);
}

void ActivityManager::ReplaceActivity(const net::LobbyRecord098& record) {
  // Erasing first means a record whose id has no config row removes the activity, as BuildActivity
  // then returns without storing one.
  activities_.erase(static_cast<int32_t>(record.GetField0()));
  BuildActivity(record);
  FinishRebuild();
}

void ActivityManager::MarkClaimable(int32_t activityId, int32_t rewardId) {
  if (!RowOf(activityId)) return;
  auto it = activities_.find(activityId);
  if (it == activities_.end()) {
    // The activity is configured but not held here, so there is nothing to patch and the data is
    // requested anew.
    RequestAll();
    return;
  }
  ActivityEntry& entry = *it->second;
  if (entry.kind == kMainKind) {
    if (entry.rewards.empty()) {
      RequestAll();
      return;
    }
    // For the main kind the message's rewardId is ignored and the first reward becomes ready. Its
    // two flags are raised directly and reported, without RefreshFlags or ListChanged.
    entry.rewards.front()->state = kRewardReady;
    mainClaimable_ = true;
    mainUnclaimed_ = true;
    Call(MainBadgeChanged, true);
    Call(MainClaimableChanged, mainClaimable_);
    return;
  }
  for (const auto& reward : entry.rewards) {
    if (reward->id == rewardId) reward->state = kRewardReady;
  }
  if (ListChanged) ListChanged();
  RefreshFlags();
}

void ActivityManager::ApplyClaimResult(int32_t activityId, int32_t rewardId, int64_t code) {
  const bool success = code == 0;
  std::shared_ptr<ActivityReward> reward = FindReward(activityId, rewardId);
  if (!reward) return;
  // A refused claim is shown as claimed too; the refresh requests that follow bring the server's view.
  reward->state = kRewardTaken;
  // Taking a reward changes its place: with ids 1, 2 and 3 unclaimed, claiming 1 gives the order
  // 2, 3, 1. It must therefore be sorted before ClaimResult is called.
  if (auto* tasks = dynamic_cast<TaskActivity*>(FindActivity(activityId).get())) SortTaskLists(*tasks);
  if (ClaimResult) ClaimResult(activityId, rewardId, success);
  if (success) RefreshFlags();
}

// Patches an existing task activity; a message for an unknown id or for another class of activity
// is ignored.
void ActivityManager::ApplyTaskState(const net::TaggedMessage& message) {
  auto* state = dynamic_cast<const net::Lobby1095Request*>(&message);
  if (!state) return;
  const auto activityId = static_cast<int32_t>(state->GetField0());
  auto it = activities_.find(activityId);
  if (it == activities_.end()) return;
  auto* tasks = dynamic_cast<TaskActivity*>(it->second.get());
  if (!tasks) return;
  for (const auto& count : state->GetField1()) {
    // Counts replace the stored ones, they are not added. An item missing from column 19 gets a
    // count here but does not join trackedItems.
    if (count) tasks->itemCounts[static_cast<int32_t>(count->GetField0())] = static_cast<int32_t>(count->GetField1());
  }
  for (const auto& done : state->GetField2()) {
    if (!done) continue;
    for (const auto& task : tasks->tasks) {
      if (task->id != done->GetField0()) continue;
      task->done = static_cast<int32_t>(done->GetField1());
      task->limit = static_cast<int32_t>(done->GetField2());
    }
  }
  // The new done and limit values may move tasks between unfinished and finished, so the order is
  // restored before the callback.
  SortTaskLists(*tasks);
  if (TaskStateChanged) TaskStateChanged(activityId);
  RefreshFlags();
}

bool ActivityManager::CanRedeem(const TaskActivity* owner, const ActivityTask& task) {
  if (!owner) return false;
  // The lookup answers nullopt for an item without an entry, which CanCompleteGoal can tell apart
  // from one held 0 times.
  return config::CanCompleteGoal(config::ConfigTables::GetConfigTable04().get(), task.id, task.done, task.limit,
                                 [owner](int32_t item) -> std::optional<int32_t> {
                                   auto held = owner->itemCounts.find(item);
                                   return held == owner->itemCounts.end() ? std::nullopt
                                                                          : std::optional<int32_t>(held->second);
                                 });
}

// Recomputes the flags from nothing, so sorted_ must be current. The callbacks wait until the loop
// is done, so a listener reading the other flags finds them settled; they also fire when no flag
// changed.
void ActivityManager::RefreshFlags() {
  mainClaimable_ = mainUnclaimed_ = othersClaimable_ = false;
  for (const EntryPtr& entry : sorted_) {
    const bool c = entry->HasClaimable();
    if (entry->kind == kMainKind) {
      MainActivity = entry;
      mainClaimable_ = c;
      // Wider than claimable: a first reward that is still locked leaves this true while
      // mainClaimable_ may be false.
      mainUnclaimed_ = !entry->rewards.empty() && entry->rewards.front()->state != kRewardTaken;
    } else if (c) {
      othersClaimable_ = true;
    }
  }
  Call(MainClaimableChanged, mainClaimable_);
  Call(MainBadgeChanged, mainUnclaimed_);
  Call(OthersClaimableChanged, othersClaimable_);
}

void ActivityManager::BuildNoticeQueue() {
  // The queue is built once; later rebuilds leave it alone until Reset clears both marks.
  if (noticeShown_ || noticesBuilt_) return;
  noticesBuilt_ = true;
  RecommendedId = 0;
  bool mainFound = false;
  // The main activities are queued by themselves; the others compete for the recommendation, where an
  // entry of the main kind never takes part.
  std::vector<config::EntryOrder> others;
  for (const EntryPtr& entry : sorted_) {
    if (entry->kind == kMainKind) {
      if (entry->rewards.empty()) continue;
      MainActivity = entry;
      // A priority of 0 or less keeps the activity out of the queue, yet it still counts for
      // MainActivity and the badge.
      if (entry->priority > 0) notices_.push_back(entry);
      mainFound = true;
      continue;
    }
    others.push_back({entry->id, entry->priority, entry->kind});
  }
  // 0 means no recommendation, and nothing is added to the queue for it.
  RecommendedId = config::PickPresentedEntry(others).value_or(0);
  if (RecommendedId > 0) {
    const auto best = std::find_if(sorted_.begin(), sorted_.end(), [this](const EntryPtr& entry) {
      return entry->kind != kMainKind && entry->id == RecommendedId;
    });
    if (best != sorted_.end()) notices_.push_back(*best);
  }
  std::stable_sort(notices_.begin(), notices_.end(), NoticeOrder);
  Call(MainBadgeChanged, mainFound);
  // If notices are held or disabled at this moment, the queue stays filled and waits for a later
  // ShowNextNotice, since the early return above prevents a second build.
  if (!noticeShown_ && !NoticesHeld() && NoticesEnabled) {
    noticeShown_ = true;
    ShowNextNotice();
  }
}

void ActivityManager::ShowNextNotice() {
  if (!loaded_ || NoticesHeld() || !NoticesEnabled) return;
  noticeShown_ = true;
  if (notices_.empty()) return;
  // The copy keeps the entry alive while the script runs, which may change the queue.
  const EntryPtr head = notices_.front();
  // Entries of kind 0 and 9 run no script; they just leave the queue.
  if (head->kind != 0 && head->kind != 9) {
    try {
      script::LuaHost::GetInstance().DoString(head->kind == kMainKind ? kMainNoticeChunk : kOtherNoticeChunk,
                                              "activity notice");
    } catch (const std::exception& e) {
      Log::Error(std::string("Activity notice ") + std::to_string(head->id) + " failed: " + e.what());
    }
  }
  // Erases the entry only if it is still in front; had the script emptied or advanced the queue, a
  // plain erase would hit the wrong notice or an empty list.
  if (!notices_.empty() && notices_.front() == head) notices_.erase(notices_.begin());
}

// Text matching neither constant drops nothing, but the next notice is shown all the same.
void ActivityManager::DropNotices(const std::string& kind) {
  if (kind == kDropOthers) {
    std::erase_if(notices_, [](const EntryPtr& e) { return e->kind != kMainKind; });
  } else if (kind == kDropMain) {
    std::erase_if(notices_, [](const EntryPtr& e) { return e->kind == kMainKind; });
  }
  ShowNextNotice();
}

// A reminder is on when its key is absent, so SetReminder deletes the key instead of writing 0: a
// stored 0 would read as off here but as on there.
bool ActivityManager::IsReminderOn(int32_t activityId, int32_t taskId) {
  return !engine::PlayerPrefs::HasKey(ReminderKey(activityId, taskId));
}

void ActivityManager::SetReminder(int32_t activityId, int32_t taskId, bool on) {
  const std::string key = ReminderKey(activityId, taskId);
  const bool storedOn = engine::PlayerPrefs::GetInt(key) == 0;
  if (storedOn != on) {
    if (on) {
      engine::PlayerPrefs::DeleteKey(key);
    } else {
      engine::PlayerPrefs::SetInt(key, 1);
    }
    engine::PlayerPrefs::Save();
    auto it = activities_.find(activityId);
    if (auto* tasks = it == activities_.end() ? nullptr : dynamic_cast<TaskActivity*>(it->second.get())) {
      for (const auto& task : tasks->tasks) {
        // The loaded task holds its own copy of the setting and must follow, or HasClaimable would
        // use the old one until the next rebuild.
        if (task->id == taskId) task->muted = !on;
      }
    }
  }
  // Runs even when the setting was already as asked, so the flag callbacks fire on each call.
  RefreshFlags();
}

void ActivityManager::Reset() {
  loaded_ = false;
  noticeShown_ = false;
  // Clearing this together with noticeShown_ lets the next list build a new queue.
  noticesBuilt_ = false;
  activities_.clear();
  sorted_.clear();
  notices_.clear();
  MainActivity = nullptr;
  RecommendedId = 0;
  // Lowered directly and not through RefreshFlags, so this step fires no flag callbacks.
  mainClaimable_ = mainUnclaimed_ = othersClaimable_ = false;
  ForgetKept();
}

}  // namespace kestrel::session
