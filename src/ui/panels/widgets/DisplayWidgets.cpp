/*
 * Drives small prefab components from ids, readings and flags. SetConfigIcon finds or adds a
 * ConfigIcon, which looks up the character row and loads its portrait. BatteryLevelSource polls
 * the device and raises its event on a change, and the indicators subscribed in Awake turn the
 * level into bar length and colour. The sign switch and the dim toggle act when their owner calls
 * them.
 */
#include "ui/panels/widgets/DisplayWidgets.h"

#include "config/ConfigTables.h"
#include "config/tables/character_tables.gen.h"
#include "core/Log.h"
#include "engine/SystemInfo.h"
#include "engine/Time.h"
#include "ui/UIHelper.h"

namespace kestrel::ui {

// --- config icon -------------------------------------------------------------

engine::Ref<engine::Image> ConfigIcon::GetImage() {
  if (!image_) {
    image_ = gameObject()->GetComponent<engine::Image>();
    if (!image_) image_ = gameObject()->AddComponent<engine::Image>();
  }
  return image_;
}

void ConfigIcon::SetIconId(int id) {
  if (id == iconId_) return;
  iconId_ = id;
  engine::Ref<engine::Image> image = GetImage();
  if (!image) {
    Log::Error(kNoImage);
    return;
  }
  auto characters = config::ConfigTables::GetCharacterTable();
  const config::CharacterRow* row = characters ? characters->GetRow(id) : nullptr;
  if (!row) {
    Log::Error(kNoCharacter + std::to_string(id));
    return;
  }
  image->SetSprite(holder_.Load<engine::Sprite>(UIHelper::kCharacterSpriteFolder + row->GetColumn11()));
}

void ConfigIcon::OnDestroy() { holder_.ReleaseAll(); }

// Builds the same path that SetIconId loads, for callers that want the name alone; an unknown id
// is logged and gives nullopt.
std::optional<std::string> UIHelper::GetCharacterSpriteName(int characterId) {
  auto characters = config::ConfigTables::GetCharacterTable();
  const config::CharacterRow* row = characters ? characters->GetRow(characterId) : nullptr;
  if (!row) {
    Log::Error(kNoCharacter + std::to_string(characterId));
    return std::nullopt;
  }
  return kCharacterSpriteFolder + row->GetColumn11();
}

void UIHelper::SetConfigIcon(const engine::Ref<engine::Component>& component, int iconId) {
  if (!component) return;
  engine::Ref<engine::GameObject> go = component->gameObject();
  engine::Ref<ConfigIcon> icon = go->GetComponent<ConfigIcon>();
  // The component is added on first use and found again later, so its stored id can skip repeated
  // requests.
  if (!icon) icon = go->AddComponent<ConfigIcon>();
  icon->SetIconId(iconId);
}

// --- battery -----------------------------------------------------------------

void BatteryLevelSource::Awake() {
  for (const engine::Ref<BatteryIndicator>& indicator : indicators) {
    // Each listener holds its own copy of the reference and tests it on every event, so an empty
    // entry is passed over.
    engine::Ref<BatteryIndicator> listener = indicator;
    levelEvent_.AddListener([listener](float value) {
      if (listener) listener->OnLevelChanged(value);
    });
  }
}

void BatteryLevelSource::Refresh() {
  float reading = engine::SystemInfo::batteryLevel();
  // A negative reading means the level is unknown: -1 becomes 1.0, a full bar, instead of a red
  // one.
  SetLevel(reading < 0 ? 1.0f : reading);
}

void BatteryLevelSource::SetLevel(float value) {
  if (value == level) return;
  level = value;
  levelEvent_.Invoke(value);
}

void BatteryLevelSource::Update() {
  // The test comes before the addition and is strict. With an interval of 10 and frames of 0.5
  // seconds, elapsed reaches 10.5 after 21 frames and the 22nd refreshes, adding no time of its
  // own.
  if (elapsed > interval) {
    Refresh();
    elapsed = 0;
  } else {
    elapsed += engine::Time::deltaTime();
  }
}

void BatteryIndicator::OnLevelChanged(float level) {
  // Without a slider the colour isn't updated either.
  if (!slider) return;
  slider->SetValue(level);
  // Both bounds belong to the upper band: 0.7 is high, 0.69 middle, 0.2 still middle and 0.19 low.
  if (graphic) graphic->SetColor(level >= 0.7f ? high : level >= 0.2f ? middle : low);
}

// --- animator sign switch -----------------------------------------------------

engine::Ref<engine::Animator> AnimatorSignSwitch::GetAnimator() {
  if (!animator_) animator_ = gameObject()->GetComponent<engine::Animator>();
  return animator_;
}

void AnimatorSignSwitch::Start() {
  if (engine::Ref<engine::Animator> animator = GetAnimator()) animator->CrossFade(kInitialState, 0);
  // Makes the first Apply keep the initial state unless the value has changed since.
  lastApplied = value;
}

void AnimatorSignSwitch::Apply() {
  engine::Ref<engine::Animator> animator = GetAnimator();
  // Compares values, not signs: going from 5 to 8 plays the positive state again. Zero counts as
  // non-positive.
  if (value == lastApplied) return;
  if (animator) animator->CrossFade(value > 0 ? positiveState : nonPositiveState, 0);
  lastApplied = value;
}

// --- dim toggle ----------------------------------------------------------------

void DimToggleWidget::SetLook(bool enabled) {
  // Touches neither isOn nor the two objects, so look and state are set independently.
  if (image) image->SetColor(enabled ? engine::Color(1, 1, 1, 1) : engine::Color(1, 1, 1, 0.5f));
  if (group) group->SetAlpha(enabled ? 1.0f : 0.0f);
}

void DimToggleWidget::SetOn(bool on, bool force) {
  // isOn starts false whatever the prefab's objects show, so force is what lets SetOn(false, true)
  // bring both in line at first.
  if (!force && on == isOn) return;
  isOn = on;
  if (onObject) onObject->SetActive(on);
  if (offObject) offObject->SetActive(!on);
}

// Points a clone's references at its own copies, so that switching it doesn't change the source's
// objects.
void DimToggleWidget::RemapReferences(const engine::CloneMap& map) {
  image = map.Remap(image);
  group = map.Remap(group);
  onObject = map.Remap(onObject);
  offObject = map.Remap(offObject);
}

}  // namespace kestrel::ui
