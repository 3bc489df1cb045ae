#pragma once
// Battle-time changes of config rows sent by the battle server. The first
// change of a row keeps a copy of it as loaded (a shallow clone); every scaled
// value is computed from that copy, so overrides never compound. Restoring
// copies the saved row back into the live one. Beside the rows the cache
// holds 44 settings slots, server values that the override-aware settings
// getters answer with; a slot once set stays set. The cache lives from its
// first use until RestoreAll, which the battle's teardown calls. Main thread
// only, except adding and removing subscribers of the change notice.

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "config/TableUnit.h"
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

/// What a settings slot holds.
enum class SlotKind : uint8_t { Float, Int, Flag };

/// The slots that override-aware getters read, by the value they override.
enum OverrideSlot : int {
  kSlotDragHorizontalP = 4,
  kSlotDragHorizontalQ = 5,
  kSlotDragVerticalP = 6,
  kSlotDragVerticalQ = 7,
  kSlotAimAssistHead = 14,
  kSlotJoystickRadiusA = 15,  ///< multiplier of the first and fourth joystick radius
  kSlotJoystickRadiusB = 16,  ///< multiplier of the second, third and fifth
  kSlotAimHipA = 17,
  kSlotAimHipB = 18,
  kSlotAimSightA = 19,
  kSlotAimSightB = 20,
  kSlotAimRangeA = 21,
  kSlotAimRangeB = 22,
  kSlotDragPanFirst = 23,  ///< drag-pan values 1 to 14 are slots 23 to 36 (24 an int)
  kSlotSniperFactorH = 37,
  kSlotSniperFactorV = 38,
  kSlotDragPanLater = 39,  ///< drag-pan values 15 to 18 are slots 39 to 42
  kSlotDragPanHistory = 43,
  kSlotSingleValue = 44,
};

class RowOverrideCache {
 public:
  static constexpr int kSlotCount = 44;
  /// The kind of slot 1 to 44 (Float for any other number).
  static SlotKind KindOf(int slot);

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

  /// Writes one column of a live weapon or buff row by its name; false, with
  /// one error line, when the row has no column of that name and type.
  template <class Row>
  static bool SetColumn(Row& row, std::string_view name, const config::CellValue& value);

  size_t SavedWeaponCount() const { return savedWeapons_.size(); }
  size_t SavedBuffCount() const { return savedBuffs_.size(); }

  /// Slot setters, one per kind: false, with one error line and the slot as
  /// it was, for a slot number outside 1 to 44, a slot of another kind or a
  /// value that is not finite.
  bool SetFloat(int slot, float value);
  bool SetInt(int slot, int32_t value);
  bool SetFlag(int slot, bool value);
  std::optional<float> GetFloat(int slot) const;
  std::optional<int32_t> GetInt(int slot) const;
  std::optional<bool> GetFlag(int slot) const;

  /// The override-aware reads of the settings getters: the slot's value when
  /// set, else the asset's. Reading creates the cache when there is none.
  static float FloatOr(int slot, float assetValue);
  static int32_t IntOr(int slot, int32_t assetValue);
  static bool FlagOr(int slot, bool assetValue);
  /// A multiplier slot: the integer part of multiplier x the asset's value when set.
  static int32_t ScaledOr(int slot, int32_t assetValue);

  /// The display id that replaces the character rows' own while set (a
  /// 16-bit id; readers cut it to its low 16 bits). Cleared with the cache.
  void SetDisplayIdOverride(std::optional<int32_t> id) { displayIdOverride_ = id; }
  /// The walk, run and sprint speeds that replace the speed row's while set (the stance states read them).
  std::optional<float> WalkSpeedOverride;
  std::optional<float> RunSpeedOverride;
  std::optional<float> SprintSpeedOverride;
  std::optional<int32_t> GetDisplayIdOverride() const { return displayIdOverride_; }

  /// Subscribers of the server's "overrides changed" notice; Add returns a
  /// token for Remove. Adding and removing may happen on any thread.
  int AddOnOverridesChanged(std::function<void()> callback);
  void RemoveOnOverridesChanged(int token);
  size_t SubscriberCount() const;
  void RaiseOverridesChanged();

 private:
  struct Slot {
    bool present = false;
    float f = 0;
    int32_t i = 0;
    bool b = false;
  };
  using Subscribers = std::vector<std::pair<int, std::function<void()>>>;

  RowOverrideCache();
  static std::unique_ptr<RowOverrideCache>& Instance();
  Slot* Writable(int slot, SlotKind kind);
  const Slot* Readable(int slot, SlotKind kind) const;

  std::map<int32_t, std::unique_ptr<config::WeaponRow>> savedWeapons_;
  std::map<int32_t, std::unique_ptr<config::BuffRow>> savedBuffs_;
  std::array<Slot, kSlotCount + 1> slots_{};  // index 0 unused
  std::optional<int32_t> displayIdOverride_;
  // The list is replaced, never changed in place, so a notice runs on a
  // snapshot and a callback may unsubscribe while it is called.
  mutable std::mutex subscribersMutex_;
  std::shared_ptr<const Subscribers> subscribers_;
  // Tokens are unique across caches, so a token kept past a dropped cache matches no later subscriber.
  static inline std::atomic<int> nextToken_{1};
};

}  // namespace kestrel::settings
