#pragma once
// Battle texts that pulse between two colours. A TextColourPulse component
// registers its text with TextColourPulseSystem while enabled; each update the
// system sets every registered text's colour from one curve over the engine's
// time since start (not the session clock), so all pulsing texts share one
// phase and keep pulsing through replays. Curve values outside 0..1 are not
// clamped. Main thread only.

#include <cstdint>
#include <utility>

#include "core/RecordService.h"
#include "engine/AnimationCurve.h"
#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/ui/Graphic.h"

namespace kestrel::battle {

struct TextPulseEntry {
  engine::Ref<engine::Text> Graphic;
  engine::Color ColourA;
  engine::Color ColourB;
};

class TextColourPulseSystem final : public RecordService<TextColourPulseSystem, TextPulseEntry> {
 public:
  /// Prepares the entries, then takes the pulse curve from the battle settings.
  void Init() override;
  /// Forgets the curve, then the entries.
  void Release() override;
  /// The graphic's instance id (0 without one): a second add of a text replaces its entry.
  int32_t GetId(const TextPulseEntry& entry) override;
  void Visit(Entry& entry) override { UpdateEntry(entry.RecordValue); }
  void UpdateEntry(const TextPulseEntry& entry) const;
  const engine::AnimationCurve& GetCurve() const { return curve_; }
  void SetCurve(engine::AnimationCurve curve) { curve_ = std::move(curve); }

 private:
  friend class Singleton<TextColourPulseSystem>;
  TextColourPulseSystem() = default;
  engine::AnimationCurve curve_;
};

class TextColourPulse final : public engine::Behaviour {
 public:
  engine::Color ColourA = engine::Color::white();
  engine::Color ColourB = engine::Color::white();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  int32_t GetKey() const { return key_; }

 private:
  engine::Ref<engine::Text> graphic_;
  int32_t key_ = 0;
};

}  // namespace kestrel::battle
