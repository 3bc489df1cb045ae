#include "session/RewardTrackManager.h"

#include <algorithm>
#include <set>

#include "config/ConfigTables.h"
#include "config/tables/reward_tables.gen.h"
#include "core/Log.h"

namespace kestrel::session {

namespace {
constexpr int32_t kSlotTask = 1;
constexpr int32_t kMilestone = 2;
constexpr int32_t kLevelReward = 3;

const config::ConfigRow83* EntryOf(int32_t id) {
  auto table = config::ConfigTables::GetConfigTable83();
  return table ? table->GetRow(id) : nullptr;
}

const config::ConfigRow82* RequirementOf(const config::ConfigRow83& entry) {
  auto table = config::ConfigTables::GetConfigTable82();
  return table ? table->GetRow(entry.GetRequirementId()) : nullptr;
}
}  // namespace

TrackRewardPair& RewardTrackManager::PairOf(int32_t level) {
  auto [it, created] = pairs_.try_emplace(level);
  if (created) it->second.Key = level;
  return it->second;
}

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
  for (const auto& [level, pair] : pairs_) present.insert(level);
  if (auto table = config::ConfigTables::GetConfigTable83()) {
    for (const config::ConfigRow83& row : *table) {
      if (row.GetEntryType() != kLevelReward || present.count(row.GetLevel())) continue;
      SetPairPlace(PairOf(row.GetLevel()), row.GetTrack(), {row.GetId(), 0, 0, kRewardDefault});
    }
  }
  Publish();
}

void RewardTrackManager::Publish() {
  std::stable_sort(levels_.begin(), levels_.end(),
                   [](const TrackLevel& a, const TrackLevel& b) { return a.Position < b.Position; });
  std::stable_sort(tasks_.begin(), tasks_.end(),
                   [](const TrackTask& a, const TrackTask& b) { return a.Threshold < b.Threshold; });
  RecomputeThresholds();
  ready_ = true;
}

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
  for (const RewardRecord& record : records) {
    const config::ConfigRow83* entry = EntryOf(record.EntryId);
    if (!entry) continue;
    switch (entry->GetEntryType()) {
      case kSlotTask:
        if (record.Slot > 0 && static_cast<size_t>(record.Slot) <= levels_.size()) {
          levels_[static_cast<size_t>(record.Slot - 1)] = {record.EntryId, record.State, record.Slot, record.Progress};
        }
        break;
      case kMilestone:
        for (TrackTask& task : tasks_) {
          if (task.Id != record.EntryId) continue;
          task.State = record.State;
          task.Amount = record.Progress;
        }
        RecomputeThresholds();
        break;
      case kLevelReward:
        if (auto it = pairs_.find(entry->GetLevel()); it != pairs_.end()) {
          SetPairPlace(it->second, entry->GetTrack(), record);
        }
        break;
      default:
        break;
    }
  }
}

void RewardTrackManager::ApplyClaim(int32_t errorCode, int32_t entryId) {
  if (!ready_ || errorCode > 0) return;
  const config::ConfigRow83* entry = EntryOf(entryId);
  if (!entry) return;
  switch (entry->GetEntryType()) {
    case kSlotTask: {
      auto it = std::find_if(levels_.begin(), levels_.end(), [&](const TrackLevel& l) { return l.Id == entryId; });
      if (it != levels_.end()) it->State = kRewardClaimed;
      break;
    }
    case kMilestone: {
      auto it = std::find_if(tasks_.begin(), tasks_.end(), [&](const TrackTask& t) { return t.Id == entryId; });
      if (it != tasks_.end()) it->State = kRewardClaimed;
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
          it->second.OtherSideValue = requirement->GetRequiredAmount();
        }
      }
      break;
    }
    default:
      break;
  }
}

void RewardTrackManager::Reset() {
  ready_ = false;
  hasClaimable_ = false;
}

bool RewardTrackManager::HasClaimableLevelOrTask() const {
  return std::any_of(levels_.begin(), levels_.end(), [](const TrackLevel& l) { return l.State == kRewardClaimable; }) ||
         std::any_of(tasks_.begin(), tasks_.end(), [](const TrackTask& t) { return t.State == kRewardClaimable; });
}

bool RewardTrackManager::HasClaimablePair(int32_t playerLevel) const {
  for (const auto& [level, pair] : pairs_) {
    if (pair.SideOneState == kRewardClaimable || pair.OtherSideState == kRewardClaimable) return true;
    if (level > playerLevel) return false;
  }
  return false;
}

bool RewardTrackManager::RefreshFlag(int32_t playerLevel) {
  hasClaimable_ = HasClaimableLevelOrTask() || HasClaimablePair(playerLevel);
  return hasClaimable_;
}

}  // namespace kestrel::session
