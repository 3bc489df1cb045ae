#pragma once
// What a battle preloads, in the order the preload runs it: the fixed sound
// banks and the set-up row's bank, a fixed asset, the battle's players (their
// characters, looks, loadouts, items and the equipment pairs' shared assets),
// its bots, fixed equipment and mode items, the region volumes' effects, the
// fixed effects, and a fixed list of assets and timed operations.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "session/PreloadList.h"

namespace kestrel::world {

class BankCollector final : public session::PreloadCollector {
 public:
  /// The battle's fixed sound banks; the first is also the battle's own.
  static const std::vector<const char*>& Banks();
  void Collect(session::PreloadList& list, const session::BattleLoadContext& context) override;
};

class FixedAssetCollector final : public session::PreloadCollector {
 public:
  void Collect(session::PreloadList& list, const session::BattleLoadContext& context) override;
};

class BattleAssetCollector final : public session::PreloadCollector {
 public:
  /// The fixed equipment every battle may show (no item of their own) and the fixed effect row.
  static constexpr int32_t kFixedEquipment[3] = {3, 4, 5};
  static constexpr int32_t kFixedEffectRow = 20000;
  /// How many instances of the battle settings' pooled effect are made at collection.
  static constexpr int kEffectPoolCount = 10;
  /// The prefabs every battle shows: the bullet-hole decal and the throw line.
  static const std::vector<std::string>& FixedPrefabs();
  void Collect(session::PreloadList& list, const session::BattleLoadContext& context) override;
};

class RegionEffectCollector final : public session::PreloadCollector {
 public:
  /// The effect ids of the battle's region volumes' zone data, in their fields' order (the volumes answer).
  using EffectSource = std::function<std::vector<int32_t>()>;
  static void SetEffectSource(EffectSource source);
  /// Every enabled region volume's data by volume id: its placement, placed,
  /// hit and destroyed effects (volumes without data are skipped).
  static std::vector<int32_t> RegionVolumeEffects();
  void Collect(session::PreloadList& list, const session::BattleLoadContext& context) override;
};

class EffectSettingsCollector final : public session::PreloadCollector {
 public:
  static constexpr int32_t kFixedEffects[3] = {1098, 46, 13};
  /// The effect settings asset, then every effect path it names (loaded at
  /// once); the fixed effects; the battle settings' two preload effects.
  void Collect(session::PreloadList& list, const session::BattleLoadContext& context) override;
};

class FixedListCollector final : public session::PreloadCollector {
 public:
  static constexpr int32_t kTimedOperations[7] = {3001, 28001, 17001, 19007, 19008, 30003, 15005};
  void Collect(session::PreloadList& list, const session::BattleLoadContext& context) override;
};

class BattleCollectors {
 public:
  /// Hands the six collectors, in order, to every battle preload.
  static void Install();
};

}  // namespace kestrel::world
