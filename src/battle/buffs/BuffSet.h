#pragma once
// A battle object's active buffs by buff id. A buff's effect row switches on
// up to fifteen effect kinds; for each kind the set keeps the buffs that have
// it, in arrival order, with the value derived from them (blocking flags, a
// movement multiplier, a motion-speed row, a screen level, sounds and visual
// effects per distinct value). Buffs change only through the session's
// commands; Update runs once per frame. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "battle/commands/CommandRecords.h"
#include "battle/context/ContextEvent.h"
#include "ecs/PackedId.h"
#include "engine/Renderer.h"

namespace kestrel::config {
class BuffRow;
class BuffEffectRow;
class ConfigRow15;
class MotionSpeedRow;
}  // namespace kestrel::config

namespace kestrel::battle {

class IBattleObject;
class EffectObject;

/// An optional second interface of a buff owner: its buff presentation.
class IBuffView {
 public:
  virtual ~IBuffView() = default;
  virtual void ShowBuffEffect(const std::string& name) = 0;
  virtual void HideBuffEffect(const std::string& name) = 0;
};

/// One active buff.
class Buff {
 public:
  /// The character config id whose characters never show buff presentation.
  static constexpr int32_t kNoPresentationConfig = 110;

  Buff(IBattleObject* owner, uint32_t id) : owner_(owner), id_(id) {}

  /// Copies the data and looks the config and effect rows up.
  void SetData(const BuffData& data);
  /// Starts the presentation once (not for characters of config 110 or owners without a view).
  void Show();
  void Hide();
  /// The presentation's own entries; the same as Show and Hide.
  void ShowPresentation() { Show(); }
  void HidePresentation() { Hide(); }
  /// Start value + (Now - start time) x the config's rate; not clamped.
  float GetCurrentValue() const;
  ecs::PackedId GetOwnerId() const;

  uint32_t GetId() const { return id_; }
  const config::BuffRow* GetConfig() const { return config_; }
  const config::BuffEffectRow* GetEffectRow() const { return effect_; }
  float GetEndTime() const { return endTime_; }
  IBattleObject* GetOwner() const { return owner_; }
  float GetStartTime() const { return data_.StartTime; }
  float GetDuration() const { return data_.Duration; }
  float GetStartValue() const { return data_.StartValue; }
  const BuffData& GetData() const { return data_; }
  bool IsShown() const { return shown_; }

  friend bool operator==(const Buff& a, const Buff& b) { return a.id_ == b.id_; }
  int32_t GetHashCode() const { return static_cast<int32_t>(id_); }

 private:
  bool PresentationAllowed() const;

  IBattleObject* owner_;
  BuffData data_;
  uint32_t id_;
  const config::BuffRow* config_ = nullptr;
  const config::BuffEffectRow* effect_ = nullptr;
  float endTime_ = 0;
  bool shown_ = false;
};

/// A visual effect spawned for one distinct value of effect column 19.
struct BuffVfx {
  const config::ConfigRow15* cfg = nullptr;
  std::shared_ptr<EffectObject> effect;
  /// The buff whose value colours the effect (moves to another when it leaves first).
  Buff* buff = nullptr;
  /// Looked up under the effect's object on the first call and kept.
  const std::vector<engine::Ref<engine::Renderer>>& GetRenderers();

 private:
  bool looked_ = false;
  std::vector<engine::Ref<engine::Renderer>> renderers_;
};

/// A screen material driven by a buff's value.
class BuffScreenEffect {
 public:
  explicit BuffScreenEffect(Buff* buff) : buff_(buff) {}
  /// Activates the screen material of effect column 3 with the intensity in column 4's property.
  void Apply() const;
  /// The buff's current value clamped to 0..1.
  float GetIntensity() const;
  Buff* GetBuff() const { return buff_; }

 private:
  Buff* buff_;
};

class BuffSet {
 public:
  BuffSet() = default;
  BuffSet(const BuffSet&) = delete;
  BuffSet& operator=(const BuffSet&) = delete;

  /// Adds the buff or updates its data (the owner of an existing buff stays),
  /// then applies its effects. A config id without a row is logged and the buff removed.
  void AddOrUpdate(uint32_t buffId, const BuffData& data, IBattleObject* owner);
  /// An unknown id is logged and nothing changes.
  void Remove(uint32_t buffId);
  /// Removes every buff, with every event.
  void Clear();
  /// Effect colours, then the sound parameters.
  void Update();

  const Buff* Find(uint32_t buffId) const;
  bool Contains(uint32_t buffId) const { return Find(buffId) != nullptr; }
  int Count() const { return static_cast<int>(buffs_.size()); }
  const std::map<uint32_t, Buff>& GetBuffs() const { return buffs_; }

  ContextEvent<Buff*> BuffAdded;
  ContextEvent<Buff*> BuffUpdated;
  ContextEvent<uint32_t> BuffRemoved;
  ContextEvent<Buff*> BuffRemoving;

  bool HasTag(int tag) const { return !tagLists_.empty() && tagLists_.count(tag) != 0; }
  /// The tag's buffs; null when it has none.
  const std::vector<Buff*>* TryGetTagged(int tag) const;
  Buff* TryGetFirstTagged(int tag) const;

  /// The largest current value of the peak list, never below 0.
  float GetPeakValue() const;
  /// 1 while the presence list has entries, else 0.
  float GetPresence() const;
  bool HasBlockingEffect() const { return blocking_; }
  bool HasSecondBlockingEffect() const { return secondBlocking_; }
  bool HasRangeOverride() const { return rangeOverride_; }
  /// The product of (1 + current value) over the multiplier list.
  float GetMultiplier() const;
  const config::MotionSpeedRow* GetMotionSpeedRow() const { return motionSpeedRow_; }
  int32_t GetFirstStateValue() const;
  int32_t GetFirstInteractionValue() const;
  float GetScreenLevel() const { return screenLevel_; }
  /// Null before the first screen effect.
  const std::map<Buff*, BuffScreenEffect>* GetScreenEffects() const { return screenEffects_.get(); }
  // Plain setters of the flags and derived values; the next change of the buffs derives them again.
  void SetBlockingEffect(bool on) { blocking_ = on; }
  void SetSecondBlockingEffect(bool on) { secondBlocking_ = on; }
  void SetRangeOverride(bool on) { rangeOverride_ = on; }
  void SetMotionSpeedRow(const config::MotionSpeedRow* row) { motionSpeedRow_ = row; }
  void SetScreenLevel(float level) { screenLevel_ = level; }
  const std::map<int32_t, BuffVfx>& GetVfx() const { return vfx_; }

  /// The id of the battle object the camera follows when it is a character, else 0.
  static ecs::PackedId GetFocusedId();
  /// That object's buff set, or null.
  static BuffSet* GetFocusedSet();

 private:
  using List = std::vector<Buff*>;
  enum Kind { kPeak, kPresence, kBlocking, kMotion, kMultiplier, kSecondBlocking, kSound, kVfx, kSoundParameter,
              kRange, kStateValue, kInteraction, kScreenLevel, kKindCount };

  void ApplyEffects(Buff* buff);
  void RemoveEffects(Buff* buff);
  /// Enters or leaves one list by the column's test; `enter`/`leave` run the side effects.
  void Enter(Kind kind, Buff* buff);
  void Leave(Kind kind, Buff* buff);
  bool InList(Kind kind, const Buff* buff) const;
  void SetTag(Buff* buff, std::optional<int> oldTag, std::optional<int> newTag);
  void StartSound(Buff* buff);
  void StopSound(Buff* buff);
  void SpawnVfx(Buff* buff);
  void ReleaseVfx(Buff* buff);
  void RefreshMotionSpeed();
  void RefreshScreenLevel();
  void RefreshFlags();
  void UpdateVfxColors();
  void UpdateSoundParameters();

  std::map<uint32_t, Buff> buffs_;
  std::map<int, List> tagLists_;
  std::unordered_map<const Buff*, int> tagOfBuff_;
  List lists_[kKindCount];
  std::map<int32_t, BuffVfx> vfx_;
  std::unique_ptr<std::map<Buff*, BuffScreenEffect>> screenEffects_;
  bool blocking_ = false;
  bool secondBlocking_ = false;
  bool rangeOverride_ = false;
  float screenLevel_ = 1.0f;
  const config::MotionSpeedRow* motionSpeedRow_ = nullptr;
};

}  // namespace kestrel::battle
