/*
 * Supplies what a battle control view needs in a test: a local player's character with its agent,
 * and the object tree the view binds. LocalControlCharacter registers its agent with the context
 * of HudBattle, so a HudBattle must be created before it and outlive it. ControlPrefab builds the
 * tree through HudChild and three helpers for shapes that repeat: buttons, operation slots and
 * markers. HudChild makes one object per call, with the whole string as its name, so a nested
 * place takes one call per level.
 */
#pragma once
// The battle control view's prefab, for its tests and benchmark. Header only:
// it needs the battle-interface library.
#include <memory>
#include <string>

#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/Character.h"
#include "character/core/ItemKinds.h"
#include "character/local_agent/LocalCharacterAgent.h"

#include "engine/Animation.h"
#include "engine/AnimationClip.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "support/HudBattle.h"
#include "ui/LocalizedText.h"
#include "ui/battle/BattleControlView.h"

namespace kestrel::testing {

/// The local player's character (sample character 1 with the sample loadout)
/// and its agent, made the battle context's local agent; the sample tables
/// must be loaded. Both go with it.
struct LocalControlCharacter {
  // Builds from the record outwards: the record gives the spawn info, the spawn info the
  // character, and the agent then receives a plain pointer to that character. The agent is put in
  // the context last, when it already has its character.
  LocalControlCharacter() {
    battle::PlayerBattleRecord r;
    r.Field3.SetValue(1);
    r.Field8.SetValue(1);
    r.Field10.Field1.SetValue(1001);
    r.Field11.Field1.SetValue(1002);
    character::RegisterItemKinds();
    spawn = battle::CharacterSpawnInfo::Create(r, {});
    character = character::Character::Create(*spawn, false);
    object = engine::GameObject::Create("LocalAgent");
    agent = object->AddComponent<character::LocalCharacterAgent>();
    agent->SetCharacter(character.get());
    HudBattle::Context().SetLocalAgent(agent.get());
  }
  // Undoes the constructor in reverse. The context holds a plain pointer to the agent, so it is
  // cleared before the agent's object is destroyed, and the character goes after the agent that
  // points to it.
  ~LocalControlCharacter() {
    HudBattle::Context().SetLocalAgent(nullptr);
    engine::Object::DestroyImmediate(object.get());
    if (character) character->Destroy();
  }
  // Declaring these also rules out implicit moves. A second instance's destructor would clear the
  // context's local agent while the first still relies on it.
  LocalControlCharacter(const LocalControlCharacter&) = delete;
  LocalControlCharacter& operator=(const LocalControlCharacter&) = delete;

  // Declared before the character, so it is destroyed after it; the character was created from
  // this object.
  std::unique_ptr<battle::CharacterSpawnInfo> spawn;
  std::unique_ptr<character::Character> character;
  engine::Ref<engine::GameObject> object;
  engine::Ref<character::LocalCharacterAgent> agent;
};

// The button and its icon each have an image of their own, so the two can be changed
// independently.
inline engine::Ref<engine::GameObject> ControlButtonChild(const engine::Ref<engine::GameObject>& parent, const std::string& name) {
  auto go = HudChild(parent, name);
  go->AddComponent<engine::Image>();
  HudChild(go, "Icon")->AddComponent<engine::Image>();
  return go;
}

// The canvas group sits on the icon group, above the picture and both fills, while the count text
// is in a separate branch outside that group.
inline void OperationSlotChild(const engine::Ref<engine::GameObject>& parent, const std::string& name) {
  auto slot = HudChild(parent, name);
  auto icon = HudChild(slot, ui::OperationButton::kIconGroupPath);
  icon->AddComponent<engine::CanvasGroup>();
  HudChild(icon, "Image")->AddComponent<engine::Image>();
  HudChild(icon, "EffectFill")->AddComponent<engine::Image>();
  HudChild(icon, "CooldownFill")->AddComponent<engine::Image>();
  HudChild(HudChild(slot, "Count"), "Text")->AddComponent<engine::Text>();
}

inline engine::Ref<engine::GameObject> MarkerChild(const engine::Ref<engine::GameObject>& parent, const std::string& name) {
  auto m = HudChild(parent, name);
  auto animation = m->AddComponent<engine::Animation>();
  // The same constant names the clip and registers it, so the clip can be looked up by that
  // constant.
  for (const char* clip : {ui::MarkerIndicator::kFlashClip, ui::MarkerIndicator::kSteadyClip})
    animation->AddClip(engine::AnimationClip::Create(clip, 1, true), clip);
  HudChild(m, ui::MarkerIndicator::kLabelName)->AddComponent<engine::Text>();
  m->SetActive(false);
  return m;
}

/// The battle control view's prefab: every control it binds, the stances of motion states 1 and 3.
inline engine::Ref<engine::GameObject> ControlPrefab() {
  auto root = HudChild(nullptr, ui::BattleControlView::kPrefabName);
  // The root has no parent to take a size from, so it gets a fixed one.
  engine::RectTransform::Of(root)->SetSizeDelta({1920, 1080});
  HudChild(root, ui::BattleControlView::kTouchAreaPath)->AddComponent<ui::TouchPad>();
  HudChild(root, ui::BattleControlView::kCrosshairPath);
  auto controls = HudChild(root, ui::BattleControlView::kControlsPath);
  for (const char* b : {ui::BattleControlView::kReloadPath, ui::BattleControlView::kCrouchPath, ui::BattleControlView::kPronePath, ui::BattleControlView::kSpecialPath, ui::BattleControlView::kActionPath,
                        ui::BattleControlView::kPanelPath, ui::AutoRunButton::kButtonPath, ui::AimButton::kAimPath, ui::AimButton::kSecondPath,
                        ui::LeanButtons::kLeftPath, ui::LeanButtons::kRightPath})
    ControlButtonChild(controls, b);
  HudChild(controls, ui::BattleControlView::kAutoRunIndicatorPath);
  // The button sits one level below its holder, so this takes two nested calls.
  auto mark = HudChild(HudChild(controls, "Mark"), "Button");
  // data() passes a plain C string, so the constant must be null-terminated.
  HudChild(mark, ui::MarkButton::kFillName.data())->AddComponent<engine::Image>();
  HudChild(controls, ui::MarkButton::kGroupName.data())->AddComponent<engine::CanvasGroup>();
  auto sprint = HudChild(controls, ui::SprintZone::kMarkerName);
  HudChild(sprint, ui::SprintZone::kImageName)->AddComponent<engine::Image>();
  HudChild(sprint, ui::SprintZone::kHighlightPath);
  HudChild(controls, ui::BattleControlView::kJoystickName)->AddComponent<ui::IndicatorJoystick>();
  HudChild(HudChild(controls, "StickBase"), ui::BattleControlView::kJoystickAreaName);
  auto markers = HudChild(controls, "Markers");
  MarkerChild(markers, "RunMarker");
  MarkerChild(markers, "LowRunMarker");
  auto group = HudChild(controls, ui::BattleControlView::kActionGroupPath);
  HudChild(HudChild(group, ui::BattleControlView::kJumpPath), ui::BattleControlView::kJumpLabelPath)->AddComponent<ui::LocalizedText>();
  HudChild(group, ui::BattleControlView::kInteractPath);
  HudChild(controls, ui::BattleControlView::kZonePath)->AddComponent<engine::Text>();
  HudChild(controls, ui::BattleControlView::kMarkerPath);
  HudChild(controls, ui::BattleControlView::kMarkerImagePath)->AddComponent<engine::Image>();
  auto ring = HudChild(controls, ui::BattleControlView::kCountdownPath);
  HudChild(ring, "Fill")->AddComponent<engine::Image>();
  HudChild(ring, "Label")->AddComponent<engine::Text>();
  auto stances = HudChild(controls, ui::BattleControlView::kStancePath);
  // Three entries result, in this order: state 1 with value 0 for Stance1, state 3 with value 0
  // for Stance3, and state 1 with value 1 for Stance1Low. State 1 therefore appears twice, and
  // only the second value tells its widgets apart.
  auto map = stances->AddComponent<ui::StateWidgetMap>();
  for (int state : {1, 3}) {
    auto widget = HudChild(stances, "Stance" + std::to_string(state));
    map->entries.push_back({{state}, 0, widget->transform()});
  }
  map->entries.push_back({{1}, 1, HudChild(stances, "Stance1Low")->transform()});
  auto items = HudChild(controls, "Items");
  // Slots 2, 3 and 4 go under the items node; 0, 1, 5, 6 and 7 go straight under the controls. The
  // name carries the index in both cases, so a slot's parent has to be known to find it by path.
  for (int i = 0; i < 8; ++i) OperationSlotChild(i >= 2 && i <= 4 ? items : controls, ui::BattleControlView::kSlotPrefix + std::to_string(i));
  // The three fire controls have the same inner structure as the numbered slots, count text
  // included.
  for (const char* fire : {ui::BattleControlView::kFireMainPath, ui::BattleControlView::kFireBPath, ui::BattleControlView::kFireCPath}) OperationSlotChild(controls, fire);
  using View = ui::BattleControlView;
  // The slider gets no fill or handle child; only the component is there.
  auto progressSlider = HudChild(group, View::kProgressSliderName);
  progressSlider->AddComponent<engine::Slider>();
  HudChild(group, View::kProgressTextName)->AddComponent<engine::Text>();
  HudChild(group, View::kProgressButtonName)->AddComponent<engine::Button>();
  auto health = HudChild(controls, View::kHealthBarPath);
  HudChild(health, ui::SegmentBar::kFillPath)->AddComponent<engine::Image>();
  auto segments = HudChild(health, ui::SegmentBar::kSegmentsPath);
  // Makes segments 0 to 5, each holding its own overlay image one level down.
  for (int i = 0; i < 6; ++i)
    HudChild(HudChild(segments, ui::SegmentBar::kSegmentPrefix + std::to_string(i)), ui::SegmentBar::kOverlayPath)
        ->AddComponent<engine::Image>();
  HudChild(HudChild(controls, View::kArmourBarPath), ui::FillBar::kFillChild)->AddComponent<engine::Image>();
  for (const char* path : {View::kBadgeAPath, View::kBadgeBPath}) {
    auto badge = HudChild(controls, path);
    HudChild(badge, "Fill")->AddComponent<engine::Image>();
    HudChild(badge, ui::CountBadge::kTextName)->AddComponent<engine::Text>();
    HudChild(badge, ui::CountBadge::kImageAName)->AddComponent<engine::Image>();
    HudChild(badge, ui::CountBadge::kImageBName)->AddComponent<engine::Image>();
    // Added after the badge's children, so a lookup made while the component is being added
    // already finds them.
    badge->AddComponent<ui::CountFillWidget>();
  }
  for (const char* path : View::kWeaponSlotPaths) {
    auto slot = HudChild(controls, path);
    HudChild(slot, ui::WeaponSlotWidget::kIconPath)->AddComponent<engine::Image>();
    // The highlight is a bare object without a graphic, so a test can check whether it is active
    // but not how it looks.
    HudChild(slot, ui::WeaponSlotWidget::kHighlightPath);
  }
  // A child of the root, not of the controls, and switched off once its children are in place, so
  // the view starts with this group hidden.
  auto mode = HudChild(root, View::kModeGroupPath);
  HudChild(mode, View::kEnergyPath);
  HudChild(mode, View::kEnergyFillPath)->AddComponent<engine::Image>();
  mode->SetActive(false);
  HudChild(root, View::kFireRegionPath)->AddComponent<engine::Image>();
  return root;
}

}  // namespace kestrel::testing
