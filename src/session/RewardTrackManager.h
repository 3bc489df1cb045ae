#pragma once
// The reward entries the lobby server reports, kept in three collections:
// slot tasks (entry type 1), milestone rewards along a progress bar (type 2)
// and level rewards in pairs per level (type 3). Built from the server's plain
// records (entry id, progress, slot, state) with the reward entry and
// requirement tables; the lobby-data step that feeds it the messages and the
// claim request belong to the lobby session.

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "core/Singleton.h"

namespace kestrel::session {

/// One server record: the entry id (a ConfigTable83 key), a progress amount,
/// a 1-based slot number and a state.
struct RewardRecord {
  int32_t EntryId = 0;
  int32_t Progress = 0;
  int32_t Slot = 0;
  int32_t State = 0;
};

/// Entry states the client sets or tests.
constexpr int32_t kRewardDefault = 1;    ///< a level reward without a record
constexpr int32_t kRewardClaimable = 2;  ///< raises the notification indicator
constexpr int32_t kRewardClaimed = 3;

/// A slot task.
struct TrackLevel {
  int32_t Id = 0;
  int32_t State = 0;
  int32_t Position = 0;  ///< the record's slot number
  int32_t Amount = 0;    ///< the record's progress
};

/// A milestone reward: its mark on the bar is its requirement's amount.
struct TrackTask {
  int32_t Id = 0;
  int32_t State = 0;
  int32_t Threshold = 0;
  int32_t Amount = 0;
};

/// The two level rewards of one level: track 1 in the first place, any other
/// track in the second, which also shows a progress value.
struct TrackRewardPair {
  int32_t Key = 0;  ///< the level
  int32_t SideOneId = 0;
  int32_t OtherSideId = 0;
  int32_t SideOneState = 0;
  int32_t OtherSideState = 0;
  int32_t OtherSideValue = 0;
};

class RewardTrackManager final : public Singleton<RewardTrackManager> {
 public:
  RewardTrackManager() = default;

  /// The full list: empties the collections and rebuilds them from the
  /// records (a record without a reward entry row is logged and skipped, a
  /// milestone whose requirement has no row is skipped), gives every level
  /// without a record its default pair, sorts the collections and computes
  /// the bar. The manager is ready from then on.
  void ApplyState(std::span<const RewardRecord> records);
  /// An update push, only once ready: a slot task is replaced at the record's
  /// slot number (1 to the number of tasks, else ignored), milestones take the
  /// record's state and progress (the bar follows), an existing pair's place
  /// is updated. Records without a row are skipped silently.
  void ApplyChanges(std::span<const RewardRecord> records);
  /// A claim answer, only once ready: an error code above 0 changes nothing;
  /// otherwise the entry becomes claimed, and a second-place level reward also
  /// shows its requirement's amount as progress.
  void ApplyClaim(int32_t errorCode, int32_t entryId);
  /// A new sign-in: not ready (pushes and claims wait for the next full list)
  /// and no indicator; the collections stay until that list replaces them.
  void Reset();

  bool IsReady() const { return ready_; }
  /// Slot tasks by slot number.
  const std::vector<TrackLevel>& Levels() const { return levels_; }
  /// Milestones by their marks.
  const std::vector<TrackTask>& Tasks() const { return tasks_; }
  /// Level pairs by level.
  const std::map<int32_t, TrackRewardPair>& Pairs() const { return pairs_; }
  /// The bar: the largest progress among the milestones (current), the largest
  /// mark (full) and every mark in ascending order.
  int32_t MaxAmount() const { return maxAmount_; }
  int32_t MaxThreshold() const { return maxThreshold_; }
  const std::vector<int32_t>& Thresholds() const { return thresholds_; }

  /// A slot task or a milestone is claimable.
  bool HasClaimableLevelOrTask() const;
  /// A level pair holds a claimable reward, scanning by ascending level and
  /// stopping after the first level above the player's.
  bool HasClaimablePair(int32_t playerLevel) const;
  /// Recomputes the notification indicator and returns it.
  bool RefreshFlag(int32_t playerLevel);
  bool HasClaimable() const { return hasClaimable_; }

 private:
  TrackRewardPair& PairOf(int32_t level);
  void SetPairPlace(TrackRewardPair& pair, int32_t track, const RewardRecord& record);
  void Publish();
  void RecomputeThresholds();

  bool ready_ = false;
  std::vector<TrackLevel> levels_;
  std::vector<TrackTask> tasks_;
  int32_t maxAmount_ = 50;
  int32_t maxThreshold_ = 100;
  std::vector<int32_t> thresholds_;
  std::map<int32_t, TrackRewardPair> pairs_;
  bool hasClaimable_ = false;
};

}  // namespace kestrel::session
