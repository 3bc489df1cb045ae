#pragma once
// Battle-time changes of config rows sent by the battle server. The first
// change of a row keeps a copy of it as loaded (a shallow clone); every scaled
// value is computed from that copy, so overrides never compound. Restoring
// copies the saved row back into the live one. The cache lives from its first
// use until RestoreAll, which the battle's teardown calls. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "config/tables/tables_fwd.gen.h"

namespace kestrel::settings {

/// A weapon override as the battle server sends it: the weapon id and up to
/// nine values. The first six scale the loaded values, the last three replace
/// a value outright.
struct WeaponOverride {
  int32_t WeaponId = 0;
  std::optional<float> SpreadGrowth;       ///< scales the shot spread growth
  std::optional<float> Recoil;             ///< scales the four recoil bound lists
  std::optional<float> BaseSpread;         ///< scales the base spread
  std::optional<float> MoveSpread;         ///< scales the movement spread factor
  std::optional<float> RecoilLimit;        ///< scales the vertical recoil limit
  std::optional<float> AimDuration;        ///< scales the aim-in and aim-out durations
  std::optional<int32_t> Magazine;         ///< replaces the magazine capacity
  std::optional<std::vector<int32_t>> StatBar;  ///< replaces the first panel bar's list
  std::optional<float> Range;              ///< replaces the range
};

/// A buff override: the buff id and six values set as they come.
struct BuffOverride {
  int32_t BuffId = 0;
  std::optional<float> EffectParam;
  std::optional<int32_t> ObjectValue;
  std::optional<float> TimerSeconds;
  std::optional<int32_t> Value13;
  std::optional<float> ShownAmount;
  std::optional<float> GrowthRate;
};

class RowOverrideCache {
 public:
  /// The current cache, created on first use.
  static RowOverrideCache& GetInstance();
  static bool HasInstance();
  /// Restores every kept row and drops the cache with its subscribers.
  static void RestoreAll();

  /// Changes the live weapon row; null (nothing changed) when the id has no row.
  config::WeaponRow* ApplyWeaponOverride(const WeaponOverride& o);
  /// Copies the saved row back and forgets it; false when the id was never overridden.
  bool RestoreWeapon(int32_t weaponId);
  config::BuffRow* ApplyBuffOverride(const BuffOverride& o);
  bool RestoreBuff(int32_t buffId);

  size_t SavedWeaponCount() const { return savedWeapons_.size(); }
  size_t SavedBuffCount() const { return savedBuffs_.size(); }

  /// Subscribers of the server's "overrides changed" notice; Add returns a token for Remove.
  int AddOnOverridesChanged(std::function<void()> callback);
  void RemoveOnOverridesChanged(int token);
  void RaiseOverridesChanged();

 private:
  RowOverrideCache() = default;
  static std::unique_ptr<RowOverrideCache>& Instance();

  std::map<int32_t, std::unique_ptr<config::WeaponRow>> savedWeapons_;
  std::map<int32_t, std::unique_ptr<config::BuffRow>> savedBuffs_;
  std::map<int, std::function<void()>> subscribers_;
  int nextToken_ = 1;
};

}  // namespace kestrel::settings
