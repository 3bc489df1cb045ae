#pragma once
// What the battle start tells the rest of the client about the battle: its
// mode, state (5 holds back the name hints), config id, value B and flag byte
// with the two player lists (BattleInfo), and the player entries filed by
// their entry kind (BattleRoster). Both take the start data when the battle
// start message arrives and keep it until the next one. Main thread only.

#include <cstdint>
#include <map>
#include <vector>

#include "core/Singleton.h"
#include "net/battle/messages/messages_world.gen.h"

namespace kestrel::battle {

class BattleInfo final : public Singleton<BattleInfo> {
 public:
  void Take(const net::BattleMessage1006Fields& start);
  void Clear();

  int GetMode() const { return mode_; }
  int32_t GetState() const { return state_; }
  uint32_t GetConfigId() const { return configId_; }
  uint32_t GetValueB() const { return valueB_; }
  uint8_t GetFlag() const { return flag_; }
  /// The two values the battle start record carries (the config id and value B).
  int32_t GetValueA() const { return static_cast<int32_t>(configId_); }
  int32_t GetValueC() const { return static_cast<int32_t>(valueB_); }
  /// The entries of side 1 or 2 (empty for another side).
  const std::vector<net::BattleData11>& GetSide(int side) const;
  /// The entry of the player id in either list, or null.
  const net::BattleData11* FindEntry(uint32_t playerId) const;

 private:
  friend class Singleton<BattleInfo>;
  BattleInfo() = default;
  int mode_ = 0;
  int32_t state_ = 0;
  uint32_t configId_ = 0;
  uint32_t valueB_ = 0;
  uint8_t flag_ = 0;
  std::vector<net::BattleData11> sides_[2];
  std::map<uint32_t, std::pair<int, size_t>> byPlayer_;
};

class BattleRoster final : public Singleton<BattleRoster> {
 public:
  /// Files every entry of both lists by its entry kind (an entry without one is of kind 1).
  void Take(const net::BattleMessage1006Fields& start);
  void Clear() { byKind_.clear(); }
  /// The player ids of one entry kind, in list order.
  const std::vector<uint32_t>& GetPlayers(int kind) const;
  size_t KindCount() const { return byKind_.size(); }

 private:
  friend class Singleton<BattleRoster>;
  BattleRoster() = default;
  std::map<int, std::vector<uint32_t>> byKind_;
};

}  // namespace kestrel::battle
