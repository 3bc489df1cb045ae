/*
 * Turns lobby messages into the reward collections and tells the assigned callbacks what moved.
 * OnLobbyMessage picks a handler by tag; the handler casts the message and passes plain values to
 * ApplyState, ApplyChanges or ApplyClaim. A full state has to come first, because ready_ holds
 * back changes and claims until the collections are built. The config row behind an entry id, not
 * the message, decides which collection a record belongs to. Once applied, state, changes and
 * claims end by refreshing the claimable indicator, which also depends on the player's level.
 */
#include "session/RewardTrackManager.h"

#include <algorithm>
#include <set>

#include "config/ConfigTables.h"
#include "config/tables/reward_tables.gen.h"
#include "core/Log.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/lobby.gen.h"
#include "session/AppHooks.h"
#include "session/PlayerData.h"
#include "session/SceneHelpers.h"

namespace kestrel::session {

namespace {
constexpr int32_t kSlotTask = 1;
constexpr int32_t kMilestone = 2;
constexpr int32_t kLevelReward = 3;
constexpr int kStateTag = 1110;
constexpr int kChangesTag = 1111;
constexpr int kClaimTag = 1112;
constexpr int kPairTag = 1113;
constexpr int kOptionTag = 111;

// Null list elements are dropped. The braces follow the member order of RewardRecord (id,
// progress, slot, state), so reordering that struct would silently mix up the values.
std::vector<RewardRecord> RecordsOf(const std::vector<std::shared_ptr<net::LobbyRecord215>>& list) {
  std::vector<RewardRecord> records;
  for (const auto& r : list) {
    if (!r) continue;
    records.push_back({static_cast<int32_t>(r->GetField0()), static_cast<int32_t>(r->GetField1()),
                       static_cast<int32_t>(r->GetField2()), static_cast<int32_t>(r->GetField3())});
  }
  return records;
}

// Null stands for both a table that is not available and an id without a row; callers treat the
// two alike.
const config::ConfigRow83* EntryOf(int32_t id) {
  auto table = config::ConfigTables::GetConfigTable83();
  return table ? table->GetRow(id) : nullptr;
}

const config::ConfigRow82* RequirementOf(const config::ConfigRow83& entry) {
  auto table = config::ConfigTables::GetConfigTable82();
  return table ? table->GetRow(entry.GetRequirementId()) : nullptr;
}
}  // namespace

// These tags match the cases of OnLobbyMessage. The option tag is absent because it is only sent
// here, with no answer handled.
RewardTrackManager::RewardTrackManager() : LobbyHandlerSet({kStateTag, kChangesTag, kClaimTag, kPairTag}) {}

void RewardTrackManager::Subscribe() {
  // Clearing this lets RequestState send again; clearing ready_ makes early pushes wait for the
  // new full state.
  received_ = false;
  ready_ = false;
  AddLobbyHandlers();
}

void RewardTrackManager::RequestState() {
  // The flag is set by the answer, not by sending, so calls made before the state arrives each
  // send another request.
  if (received_) return;
  net::NetSend::Send(kStateTag, std::make_shared<net::Lobby1110Request>(), true);
}

void RewardTrackManager::Claim(int32_t configId) {
  auto request = std::make_shared<net::Lobby1112Request>();
  request->SetField0(configId);
  net::NetSend::Send(kClaimTag, std::move(request), true);
}

void RewardTrackManager::SendPair(int32_t a, int32_t b) {
  auto request = std::make_shared<net::Lobby1113Request>();
  request->SetField0(a);
  request->SetField1(b);
  net::NetSend::Send(kPairTag, std::move(request), true);
}

void RewardTrackManager::SetOption(int32_t value) {
  // Stored before sending, so GetOption returns the new value at once without waiting for the
  // server.
  option_ = value;
  auto request = std::make_shared<net::Lobby111Request>();
  request->SetField0(kOptionKey);
  request->SetField1(value);
  net::NetSend::Send(kOptionTag, std::move(request), true);
}

void RewardTrackManager::OnLobbyMessage(int tag, net::TaggedMessage& message) {
  switch (tag) {
    case kStateTag:
      ApplyStateMessage(message);
      break;
    case kChangesTag:
      ApplyChangesMessage(message);
      break;
    case kClaimTag:
      ApplyClaimMessage(message);
      break;
    case kPairTag:
      ApplyPairMessage(message);
      break;
    default:
      break;
  }
}

void RewardTrackManager::ApplyStateMessage(const net::TaggedMessage& message) {
  auto* state = dynamic_cast<const net::Lobby1110Response*>(&message);
  if (!state) return;
  // The values and the option are set before ApplyState, because it runs StateApplied, whose
  // handler may read them.
  valueA_ = state->GetField1();
  valueB_ = state->GetField2();
  const auto& options = AppHooks::ServerData().optionValue;
  const std::optional<int64_t> option = options ? options(kOptionKey) : std::nullopt;
  // A missing hook, a missing option and a stored 0 all become 1; a stored 2 stays 2.
  option_ = option && *option != 0 ? static_cast<int32_t>(*option) : 1;
  ApplyState(RecordsOf(state->GetField0()));
}

void RewardTrackManager::ApplyChangesMessage(const net::TaggedMessage& message) {
  auto* changes = dynamic_cast<const net::Lobby1111Request*>(&message);
  // The readiness test is made here as well as in ApplyChanges, so that an early push cannot
  // overwrite the two values either.
  if (!changes || !ready_) return;
  valueA_ = changes->GetField1();
  valueB_ = changes->GetField2();
  ApplyChanges(RecordsOf(changes->GetField0()));
}

void RewardTrackManager::ApplyClaimMessage(const net::TaggedMessage& message) {
  auto* claim = dynamic_cast<const net::Lobby1112Response*>(&message);
  if (!claim) return;
  ApplyClaim(static_cast<int32_t>(claim->GetField0()), static_cast<int32_t>(claim->GetField1()));
}

void RewardTrackManager::ApplyPairMessage(const net::TaggedMessage& message) {
  auto* pair = dynamic_cast<const net::Lobby1113Response*>(&message);
  if (!pair) return;
  // Any nonzero code counts as a failure: the hint is shown if a hook is installed, and both
  // values stay as they were.
  if (pair->GetField0() != 0) {
    if (AppHooks::ServerData().showHint) AppHooks::ServerData().showHint(kPairFailedHint);
    return;
  }
  valueA_ = pair->GetField1();
  valueB_ = pair->GetField2();
}

void RewardTrackManager::SetComponentValue(const engine::Ref<engine::GameObject>& object, float value) {
  SetSliderValue(object, value);
}

void RewardTrackManager::PlayState(const engine::Ref<engine::GameObject>& object, const std::string& state) {
  PlayAnimatorState(object, state);
}

std::vector<TrackRewardPair> RewardTrackManager::PairList() const {
  std::vector<TrackRewardPair> list;
  for (const auto& [key, pair] : pairs_) list.push_back(pair);
  return list;
}

// Finds or creates the pair of a level. Key is written only on creation, so a second record for
// the same level fills the other place of the existing pair.
TrackRewardPair& RewardTrackManager::PairOf(int32_t level) {
  auto [it, created] = pairs_.try_emplace(level);
  if (created) it->second.Key = level;
  return it->second;
}

// Writes one side and leaves the other untouched, so the two tracks of a level can arrive in
// either order. Progress is kept only for the second side.
void RewardTrackManager::SetPairPlace(TrackRewardPair& pair, int32_t track, const RewardRecord& record) {
  if (track == 1) {
    pair.SideOneId = record.EntryId;
    pair.SideOneState = record.State;
  } else {
    pair.OtherSideId = record.EntryId;
    pair.OtherSideState = record.State;
    pair.OtherSideValue = record.Progress;
  }
}

void RewardTrackManager::ApplyState(std::span<const RewardRecord> records) {
  // Set even for an empty list: an answer without records still counts as received.
  received_ = true;
  levels_.clear();
  tasks_.clear();
  pairs_.clear();
  for (const RewardRecord& record : records) {
    const config::ConfigRow83* entry = EntryOf(record.EntryId);
    if (!entry) {
      Log::ErrorFormat("rewards: no reward entry {0}", record.EntryId);
      continue;
    }
    switch (entry->GetEntryType()) {
      case kSlotTask:
        levels_.push_back({record.EntryId, record.State, record.Slot, record.Progress});
        break;
      case kMilestone:
        // The requirement is needed for the bar mark, so a milestone without one never enters
        // tasks_.
        if (const config::ConfigRow82* requirement = RequirementOf(*entry)) {
          tasks_.push_back({record.EntryId, record.State, requirement->GetRequiredAmount(), record.Progress});
        }
        break;
      case kLevelReward:
        SetPairPlace(PairOf(entry->GetLevel()), entry->GetTrack(), record);
        break;
      default:
        break;
    }
  }

  // Levels the server listed nothing for still show their rewards, unclaimed.
  std::set<int32_t> present;
  // The levels are noted before any defaults are added. If level 7 has no record, its track 1 row
  // creates the pair, and its track 2 row must still pass the test below to fill the other side;
  // testing pairs_ directly would skip it.
  for (const auto& [level, pair] : pairs_) present.insert(level);
  if (auto table = config::ConfigTables::GetConfigTable83()) {
    for (const config::ConfigRow83& row : *table) {
      if (row.GetEntryType() != kLevelReward || present.count(row.GetLevel())) continue;
      SetPairPlace(PairOf(row.GetLevel()), row.GetTrack(), {row.GetId(), 0, 0, kRewardDefault});
    }
  }
  Publish();
  // Runs after StateApplied, so a handler of that callback still sees the previous indicator.
  RefreshFlag();
}

void RewardTrackManager::Publish() {
  // Slot order matters beyond display: ApplyChanges uses a slot number as an index into this
  // vector. Stable sorting keeps the record order among equal slots.
  std::stable_sort(levels_.begin(), levels_.end(),
                   [](const TrackLevel& a, const TrackLevel& b) { return a.Position < b.Position; });
  std::stable_sort(tasks_.begin(), tasks_.end(),
                   [](const TrackTask& a, const TrackTask& b) { return a.Threshold < b.Threshold; });
  RecomputeThresholds();
  // Set before the callback, so a handler finds the manager ready.
  ready_ = true;
  if (StateApplied) StateApplied();
}

// Rebuilds the bar from nothing, so it has to run after each change to tasks_ or to a task's
// amount. Milestones with amounts 20 and 45 and marks 30 and 60 give a maximum amount of 45, a
// full mark of 60 and the marks {30, 60}.
void RewardTrackManager::RecomputeThresholds() {
  thresholds_.clear();
  maxAmount_ = 0;
  maxThreshold_ = 0;
  for (const TrackTask& task : tasks_) {
    // The mark comes from the rows again, so a task whose rows are gone has none.
    const config::ConfigRow83* entry = EntryOf(task.Id);
    const config::ConfigRow82* requirement = entry ? RequirementOf(*entry) : nullptr;
    if (!requirement) continue;
    maxAmount_ = std::max(maxAmount_, task.Amount);
    maxThreshold_ = std::max(maxThreshold_, requirement->GetRequiredAmount());
    thresholds_.push_back(requirement->GetRequiredAmount());
  }
  std::sort(thresholds_.begin(), thresholds_.end());
}

void RewardTrackManager::ApplyChanges(std::span<const RewardRecord> records) {
  if (!ready_) return;
  bool changed = false;
  for (const RewardRecord& record : records) {
    const config::ConfigRow83* entry = EntryOf(record.EntryId);
    if (!entry) continue;
    switch (entry->GetEntryType()) {
      case kSlotTask:
        // Slots count from 1: with five tasks, slot 3 replaces index 2, while slots 0 and 6 are
        // ignored.
        if (record.Slot > 0 && static_cast<size_t>(record.Slot) <= levels_.size()) {
          levels_[static_cast<size_t>(record.Slot - 1)] = {record.EntryId, record.State, record.Slot, record.Progress};
          // A slot task reports its own number at once; milestones and pairs are gathered into a
          // single StepChanged(0) after the loop.
          if (StepChanged) StepChanged(record.Slot);
        }
        break;
      case kMilestone:
        for (TrackTask& task : tasks_) {
          if (task.Id != record.EntryId) continue;
          task.State = record.State;
          task.Amount = record.Progress;
        }
        // The new amount may move the largest progress, which GetProgressFraction reads from
        // maxAmount_.
        RecomputeThresholds();
        changed = true;
        break;
      case kLevelReward:
        // Uses find rather than PairOf, so a push cannot create a pair for a level the full state
        // did not build.
        if (auto it = pairs_.find(entry->GetLevel()); it != pairs_.end()) {
          SetPairPlace(it->second, entry->GetTrack(), record);
          changed = true;
        }
        break;
      default:
        break;
    }
  }
  if (changed && StepChanged) StepChanged(0);
  RefreshFlag();
}

void RewardTrackManager::ApplyClaim(int32_t errorCode, int32_t entryId) {
  if (!ready_ || errorCode > 0) return;
  const config::ConfigRow83* entry = EntryOf(entryId);
  if (!entry) return;
  switch (entry->GetEntryType()) {
    case kSlotTask: {
      auto it = std::find_if(levels_.begin(), levels_.end(), [&](const TrackLevel& l) { return l.Id == entryId; });
      if (it != levels_.end()) {
        it->State = kRewardClaimed;
        // Reports the 1-based place in the sorted vector, so the third task gives 3.
        if (StepChanged) StepChanged(static_cast<int32_t>(it - levels_.begin()) + 1);
      }
      break;
    }
    case kMilestone: {
      auto it = std::find_if(tasks_.begin(), tasks_.end(), [&](const TrackTask& t) { return t.Id == entryId; });
      if (it != tasks_.end()) {
        it->State = kRewardClaimed;
        if (StepChanged) StepChanged(0);
      }
      break;
    }
    case kLevelReward: {
      auto it = pairs_.find(entry->GetLevel());
      if (it == pairs_.end()) break;
      if (entry->GetTrack() == 1) {
        it->second.SideOneState = kRewardClaimed;
      } else {
        it->second.OtherSideState = kRewardClaimed;
        if (const config::ConfigRow82* requirement = RequirementOf(*entry)) {
          // The claim answer carries no progress, so the full amount is taken from the
          // requirement; without a requirement row the old value stays.
          it->second.OtherSideValue = requirement->GetRequiredAmount();
        }
      }
      if (StepChanged) StepChanged(0);
      break;
    }
    default:
      break;
  }
  // Fires for each accepted claim whose entry has a row, even if no collection holds that entry.
  // The indicator is refreshed afterwards, as the claimed entry may have been the last claimable
  // one.
  if (Claimed) Claimed(entryId);
  RefreshFlag();
}

void RewardTrackManager::Reset() {
  ready_ = false;
  hasClaimable_ = false;
  received_ = false;
}

bool RewardTrackManager::HasClaimableLevelOrTask() const {
  return std::any_of(levels_.begin(), levels_.end(), [](const TrackLevel& l) { return l.State == kRewardClaimable; }) ||
         std::any_of(tasks_.begin(), tasks_.end(), [](const TrackTask& t) { return t.State == kRewardClaimable; });
}

// The reward is tested before the level, so the first pair above the player's level still counts.
// At level 5 with pairs 4, 6 and 8, pair 6 can raise the indicator and pair 8 cannot.
bool RewardTrackManager::HasClaimablePair(int32_t playerLevel) const {
  for (const auto& [level, pair] : pairs_) {
    if (pair.SideOneState == kRewardClaimable || pair.OtherSideState == kRewardClaimable) return true;
    if (level > playerLevel) return false;
  }
  return false;
}

bool RewardTrackManager::RefreshFlag(int32_t playerLevel) {
  hasClaimable_ = HasClaimableLevelOrTask() || HasClaimablePair(playerLevel);
  // Called on every refresh, whether or not the value changed.
  if (ClaimableChanged) ClaimableChanged(hasClaimable_);
  return hasClaimable_;
}

bool RewardTrackManager::RefreshFlag() { return RefreshFlag(PlayerData::GetInstance().GetValue1()); }

// Compares the player's level with a pair's place in the map, not with its key. At level 3 the
// first three pairs are examined, and the fourth ends the search with 0.
int32_t RewardTrackManager::FirstClaimableStep() const {
  // The level compares as unsigned, so a negative level is never below a place.
  const auto level = static_cast<uint32_t>(PlayerData::GetInstance().GetValue1());
  uint32_t n = 0;
  for (const auto& [key, pair] : pairs_) {
    ++n;
    if (level < n) return 0;
    if (pair.SideOneState == kRewardClaimable || pair.OtherSideState == kRewardClaimable) return static_cast<int32_t>(n);
  }
  return 0;
}

// Gives each gap between marks the same width on the bar, however far apart the marks are. With
// marks 10, 30, 60 and 100 each share is 0.25: an amount of 4 gives 0.1, and 45 gives 0.5 + 15/30
// * 0.25 = 0.625. Without marks, or when the largest is 0, the bar is full.
float RewardTrackManager::GetProgressFraction() const {
  if (maxThreshold_ == 0) return 1.0f;
  const size_t c = thresholds_.size();
  if (c == 0) return 1.0f;
  const double x = maxAmount_;
  const double share = 1.0 / static_cast<double>(c);
  if (x < thresholds_[0]) return thresholds_[0] > 0 ? static_cast<float>(x / thresholds_[0] * share) : 0.0f;
  for (size_t i = 0; i + 1 < c; ++i) {
    const double t0 = thresholds_[i], t1 = thresholds_[i + 1];
    // Two equal marks make an empty range that no amount can match, so the division by t1 - t0
    // never sees zero.
    if (t0 <= x && x < t1) return static_cast<float>((i + 1) * share + (x - t0) / (t1 - t0) * share);
  }
  // Reached once the amount is at or beyond the last mark.
  return 1.0f;
}

}  // namespace kestrel::session
