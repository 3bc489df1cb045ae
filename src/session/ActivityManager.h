#pragma once
// The client's copy of the server-driven activities: each listed by id,
// described by its ConfigTable03 row, with rewards the server moves from
// locked (3) to claimable (4) to claimed (5), and for some kinds redeemable
// tasks (kinds 4 and 8) or an exchange table (kind 6). Tags 1097 (the full
// list), 1114 (one activity), 1093 (a reward claimable), 1095 (task state)
// and 1091 (a claim's result) feed it; it derives three badge flags and a
// queue of notices shown once per manager after the first list, and tells
// the scripts of every change through callbacks they assign. Attaching twice
// listens twice, and one detach takes one attach off. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "net/lobby/LobbyHandlerSet.h"

namespace kestrel::net {
class LobbyRecord098;
}

namespace kestrel::session {

constexpr int32_t kRewardLocked = 3;
constexpr int32_t kRewardReady = 4;
constexpr int32_t kRewardTaken = 5;

struct ActivityReward {
  int32_t id = 0;
  int32_t state = 0;
  /// For kind-2 activities a reward counts only with flag 1.
  int32_t flag = 0;
  int32_t extra = 0;
};

class ActivityEntry {
 public:
  virtual ~ActivityEntry() = default;
  /// Something to claim: a claimable reward (for kind 2 one with flag 1).
  virtual bool HasClaimable() const;

  int32_t id = 0;
  /// Positive: announced as a notice.
  int32_t priority = 0;
  int32_t columnSeven = 0;
  int32_t kind = 0;
  int32_t columnFive = 0;
  std::vector<std::shared_ptr<ActivityReward>> rewards;
};

class TaskActivity;

struct ActivityTask {
  int32_t id = 0;
  int32_t limit = 0;
  int32_t done = 0;
  /// The player switched its reminder off.
  bool muted = false;
  bool scriptFlag = false;
  TaskActivity* owner = nullptr;
  bool CanRedeem() const;
};

class TaskActivity final : public ActivityEntry {
 public:
  bool HasClaimable() const override;
  /// Seconds since 1970-01-01 of the row's end text, read as a calendar time; 0 without one.
  int64_t endTime = 0;
  std::vector<std::shared_ptr<ActivityTask>> tasks;
  std::vector<int32_t> trackedItems;
  /// Item id -> count held.
  std::map<int32_t, int32_t> itemCounts;
};

class ExchangeActivity final : public ActivityEntry {
 public:
  int32_t GetGroupOf(int32_t itemId) const;
  int32_t GetGroupValue(int32_t itemId) const;
  std::map<int32_t, int32_t> groupValues;
  /// Item id -> exchange group id.
  std::map<int32_t, int32_t> itemGroups;
};

class ActivityManager final : public Singleton<ActivityManager>, public net::LobbyHandlerSet {
 public:
  using EntryPtr = std::shared_ptr<ActivityEntry>;
  /// The notice kinds DropNotices takes, and the two script chunks a notice runs.
  static constexpr const char* kDropOthers = "Others";
  static constexpr const char* kDropMain = "Main";
  static constexpr const char* kMainNoticeChunk =
      "if ActivityNotices and ActivityNotices.ShowMain then ActivityNotices.ShowMain() end";
  static constexpr const char* kOtherNoticeChunk =
      "if ActivityNotices and ActivityNotices.ShowOther then ActivityNotices.ShowOther() end";
  static constexpr const char* kReminderKeyA = "ActivityReminder_";
  static constexpr const char* kReminderKeyB = "_";

  /// The reward ids activity 1 always shows (inclusive); the scripts may move them.
  static int32_t SlotRangeFirst;
  static int32_t SlotRangeLast;

  /// Not loaded; then the listeners of 1097, 1091, 1093, 1095 and 1114.
  void Subscribe();
  void Unsubscribe() { RemoveLobbyHandlers(); }
  void ResetLoaded() { loaded_ = false; }
  bool IsLoaded() const { return loaded_; }

  /// Request 1090 (queued until the lobby can send).
  static void RequestAll();
  static void Claim(int32_t activityId, int32_t rewardId);
  static void RequestTaskState(int32_t activityId);
  static void Exchange(int32_t a, int32_t b);

  /// The first listed entry with the id; null for none.
  EntryPtr FindActivity(int32_t id) const;
  /// Null also when the activity has no config row or is not stored.
  std::shared_ptr<ActivityReward> FindReward(int32_t activityId, int32_t rewardId) const;
  void RefreshFlags();
  void ShowNextNotice();
  void DropNotices(const std::string& kind);
  void ClearNotices() { notices_.clear(); }
  static void SortRewards(ActivityEntry& entry);
  /// Whether the task can be redeemed now with the items its owner holds.
  static bool CanRedeem(const TaskActivity* owner, const ActivityTask& task);
  static bool IsReminderOn(int32_t activityId, int32_t taskId);
  void SetReminder(int32_t activityId, int32_t taskId, bool on);

  /// The lobby messages as the listeners hand them over (any other type is ignored).
  void ApplyActivityList(const net::TaggedMessage& message);
  void ApplyTaskState(const net::TaggedMessage& message);
  void MarkClaimable(int32_t activityId, int32_t rewardId);
  void ReplaceActivity(const net::LobbyRecord098& record);
  void ApplyClaimResult(int32_t activityId, int32_t rewardId, int64_t code);

  const std::vector<EntryPtr>& SortedActivities() const { return sorted_; }
  const std::vector<EntryPtr>& Notices() const { return notices_; }
  bool MainClaimable() const { return mainClaimable_; }
  bool MainUnclaimed() const { return mainUnclaimed_; }
  bool OthersClaimable() const { return othersClaimable_; }

  int32_t RecommendedId = 0;
  bool NoticesEnabled = false;
  EntryPtr MainActivity;

  /// Assigned by the scripts.
  std::function<void()> ListChanged;
  std::function<void(int32_t, int32_t, bool)> ClaimResult;
  std::function<void(bool)> MainBadgeChanged;
  std::function<void(bool)> MainClaimableChanged;
  std::function<void(bool)> OthersClaimableChanged;
  std::function<void(int32_t)> TaskStateChanged;

  /// Back to a new session: nothing stored or queued, not loaded, the notice
  /// queue buildable again (the script values stay).
  void Reset();

 protected:
  void OnLobbyMessage(int tag, net::TaggedMessage& message) override;

 private:
  friend class Singleton<ActivityManager>;
  ActivityManager();
  void BuildActivity(const net::LobbyRecord098& record);
  void FinishRebuild();
  void BuildNoticeQueue();
  static void SortTaskLists(TaskActivity& activity);

  std::map<int32_t, EntryPtr> activities_;
  std::vector<EntryPtr> sorted_;
  std::vector<EntryPtr> notices_;
  bool loaded_ = false;
  bool noticeShown_ = false;
  bool noticesBuilt_ = false;
  bool mainClaimable_ = false;
  bool mainUnclaimed_ = false;
  bool othersClaimable_ = false;
};

}  // namespace kestrel::session
