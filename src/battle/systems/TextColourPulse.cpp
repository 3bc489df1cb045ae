/*
 * Blends registered texts between two colours by a curve over engine time. The component finds its
 * text in Awake, adds it with both colours when enabled and keeps the returned key, which
 * OnDisable needs to remove the entry.
 */
#include "battle/systems/TextColourPulse.h"

#include "engine/GameObject.h"
#include "settings/BattleSettings.h"
#include "engine/Time.h"

namespace kestrel::battle {

void TextColourPulseSystem::Init() {
  RecordService::Init();
  curve_ = settings::BattleSettings::GetInstance().TextPulse.Curve.ToCurve();
}

void TextColourPulseSystem::Release() {
  curve_ = engine::AnimationCurve();
  RecordService::Release();
}

int32_t TextColourPulseSystem::GetId(const TextPulseEntry& entry) {
  engine::Text* text = entry.Graphic.get();
  return text ? text->GetInstanceID() : 0;
}

void TextColourPulseSystem::UpdateEntry(const TextPulseEntry& entry) const {
  engine::Text* text = entry.Graphic.get();
  if (!text || text->text().empty()) return;
  const float t = curve_.Evaluate(engine::Time::time());
  const engine::Color& a = entry.ColourA;
  const engine::Color& b = entry.ColourB;
  // With t = 0.25, a red of 1.0 blending towards 0.2 gives 1.0 + (0.2 - 1.0) * 0.25 = 0.8; alpha
  // blends the same way.
  text->SetColor({a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t});
}

void TextColourPulse::Awake() { graphic_ = gameObject()->GetComponent<engine::Text>(); }

void TextColourPulse::OnEnable() {
  // The entry holds copies of the colours, so changing ColourA or ColourB while enabled shows only
  // after the next enable.
  key_ = TextColourPulseSystem::GetInstance().Add({graphic_, ColourA, ColourB});
}

void TextColourPulse::OnDisable() { TextColourPulseSystem::GetInstance().Remove(key_); }

}  // namespace kestrel::battle
