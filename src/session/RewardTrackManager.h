#pragma once
// The reward entries the lobby server reports, kept in three collections:
// slot tasks (entry type 1), milestone rewards along a progress bar (type 2)
// and level rewards in pairs per level (type 3). Built from the server's
// records (entry id, progress, slot, state) with the reward entry and
// requirement tables: the full state (1110), changes (1111), claim answers
// (1112) and the pair answer (1113). Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/Object.h"
#include "net/lobby/LobbyHandlerSet.h"

namespace kestrel::engine {
class GameObject;
}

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

class RewardTrackManager final : public Singleton<RewardTrackManager>, public net::LobbyHandlerSet {
 public:
  /// The player option the track keeps, and the hint of a failed pair answer.
  static constexpr const char* kOptionKey = "RewardTrackOption";
  static constexpr int kPairFailedHint = 830;

  RewardTrackManager();

  /// Not received, not ready; then the listeners of 1110 to 1113.
  void Subscribe();
  void Unsubscribe() { RemoveLobbyHandlers(); }
  /// Request 1110, unless the full state has arrived since the last Reset or Subscribe.
  void RequestState();
  static void Claim(int32_t configId);
  static void SendPair(int32_t a, int32_t b);
  /// The option stored, then request 111 with the option's key.
  void SetOption(int32_t value);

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
  /// A new sign-in: not ready (pushes and claims wait for the next full list),
  /// not received and no indicator; the collections stay until that list replaces them.
  void Reset();
  /// The lobby messages as the listeners hand them over.
  void ApplyStateMessage(const net::TaggedMessage& message);
  void ApplyChangesMessage(const net::TaggedMessage& message);
  void ApplyClaimMessage(const net::TaggedMessage& message);
  void ApplyPairMessage(const net::TaggedMessage& message);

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
  /// Recomputes the notification indicator, tells ClaimableChanged and returns it.
  bool RefreshFlag(int32_t playerLevel);
  /// At the signed-in player's level.
  bool RefreshFlag();
  bool HasClaimable() const { return hasClaimable_; }
  /// The 1-based place of the first level pair holding a claimable reward
  /// within the player's level; 0 for none.
  int32_t FirstClaimableStep() const;
  /// How far the largest progress is along the marks, each mark an equal share.
  float GetProgressFraction() const;
  /// The pairs by step key.
  std::vector<TrackRewardPair> PairList() const;
  int64_t GetValueA() const { return valueA_; }
  int64_t GetValueB() const { return valueB_; }
  int32_t GetOption() const { return option_; }
  bool IsReceived() const { return received_; }
  static void SetComponentValue(const engine::Ref<engine::GameObject>& object, float value);
  static void PlayState(const engine::Ref<engine::GameObject>& object, const std::string& state);

  /// Assigned by the scripts.
  std::function<void(int32_t)> StepChanged;
  std::function<void()> StateApplied;
  std::function<void(bool)> ClaimableChanged;
  std::function<void(int32_t)> Claimed;

 protected:
  void OnLobbyMessage(int tag, net::TaggedMessage& message) override;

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
  bool received_ = false;
  int64_t valueA_ = 0;
  int64_t valueB_ = 0;
  int32_t option_ = 1;
};

}  // namespace kestrel::session
