/*
 * Supplies fakes for the battle interfaces that the heads-up views read, and builds the object
 * trees those views bind to. A test sets a fake's public fields, lets the view update, and then
 * checks the view or the fake's action counters; the fakes do no game logic of their own. Button
 * helpers send pointer events through the listener on a button's object, so they need a button
 * that has already been set up. The prefab builders return parentless roots, with paths taken
 * mainly from the views' constants.
 */
#pragma once
// The unit control views' test pieces: units and side objects that record
// what the views ask of them, the views' prefabs, and a click on a heads-up
// button. Shared with the benchmark.

#include <memory>
#include <string>
#include <vector>

#include "battle/context/HudReports.h"
#include "battle/context/SideControls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "support/HudBattle.h"
#include "ui/PointerEventListener.h"
#include "ui/battle/MoveIndicators.h"
#include "ui/battle/OptionLetterPanel.h"
#include "ui/battle/SideTwoControlView.h"
#include "ui/battle/UnitControlView.h"
#include "ui/battle/SpectatePanelView.h"
#include "ui/battle/TeamScoreboardView.h"
#include "ui/battle/LoadoutPanel.h"
#include "core/PackedIdUtil.h"
#include <functional>
#include <map>
#include "ui/framework/TouchPad.h"
#include "ui/misc/HudWidgets.h"

namespace kestrel::ui::testing {

using kestrel::testing::HudChild;

// A controllable unit whose answers are plain fields. The getters read them at each call, so a
// change made between two updates is what the view sees next. The defaults describe a present,
// intact unit with a usable skill and neither progress nor a counted action.
struct HudUnit final : battle::IControllableUnit {
  // The constructor's owner replaces the field's default of 0; the config stays 1 until a test
  // changes it.
  HudUnit(int64_t idValue, int ownerIndex) : id(ecs::PackedId::FromInt64(idValue)), owner(ownerIndex) {}
  ecs::PackedId id;
  int owner = 0, config = 1;
  bool destroyed = false, present = true, progress = false, skill = true, skillButton = true, counted = false;
  bool dimmed = false, markerHidden = false, used = false;
  float progressValue = 0, countedCooldown = 3;
  int count = 0;
  ecs::PackedId GetId() const override { return id; }
  int GetOwnerId() const override { return owner; }
  int GetConfigId() const override { return config; }
  // Team and position are fixed, at team 1 and the origin, so tests that need other values cannot
  // use this fake.
  int GetTeamId() const override { return 1; }
  bool IsDestroyed() const override { return destroyed; }
  bool IsPresent() const override { return present; }
  engine::Vector3 GetPosition() const override { return {}; }
  bool HasProgress() const override { return progress; }
  float GetProgress() const override { return progressValue; }
  bool CanUseSkill() const override { return skill; }
  bool ShowsSkillButton() const override { return skillButton; }
  bool ShowsCountedAction() const override { return counted; }
  int GetCount() const override { return count; }
  float GetCountedCooldown() const override { return countedCooldown; }
  bool IsDimmed() const override { return dimmed; }
  bool IsMarkerHidden() const override { return markerHidden; }
  bool IsUsed() const override { return used; }
};

// Starts ready; a test clears the flag to see the view without its effects.
struct HudEffects final : battle::HudEffectSource {
  bool ready = true;
  bool IsReady() const override { return ready; }
};

// The first side control: permissions are fields, and each run of an action adds to its counter.
// The counters rise whatever canA and canB say, so a view that ignores a refused permission shows
// up as an unexpected count.
struct HudSide final : battle::ISideUnitControl {
  // The test raises this event itself to play a reset; views add and remove their listeners
  // through the two methods below.
  battle::ContextEvent<> reset;
  ecs::PackedId current;
  // Action B starts refused here, while HudSideTwo starts with it allowed.
  bool joystick = true, look = true, canA = true, canB = false;
  uint8_t named = 0;
  int actionsA = 0, actionsB = 0, actionsC = 0;
  HudEffects effects;
  void AddResetListener(const battle::ContextEvent<>::HandlerType& l) override { reset.Add(l); }
  void RemoveResetListener(const battle::ContextEvent<>::HandlerType& l) override { reset.Remove(l); }
  void RunActionA() override { ++actionsA; }
  bool CanRunActionA() const override { return canA; }
  void RunActionB() override { ++actionsB; }
  bool CanRunActionB() const override { return canB; }
  ecs::PackedId GetCurrentUnitId() const override { return current; }
  bool IsJoystickAllowed() const override { return joystick; }
  bool IsLookAllowed() const override { return look; }
  uint8_t GetNamedPlayerIndex() const override { return named; }
  // Reports back through the reference, with 1 every time; the count is what tells a test that the
  // call came.
  void RunActionC(int& result) override {
    result = 1;
    ++actionsC;
  }
  // Points at a member, so the pointer is never null but is valid just as long as this object
  // lives.
  battle::HudEffectSource* GetEffectSource() override { return &effects; }
};

// The second side's smaller interface: no reset event, joystick permission or effect source, and
// an action C that returns nothing. Its counters work as in HudSide.
struct HudSideTwo final : battle::ISideTwoControl {
  ecs::PackedId current;
  bool look = true, canA = true, canB = true;
  uint8_t named = 0;
  int actionsA = 0, actionsB = 0, actionsC = 0;
  void RunActionA() override { ++actionsA; }
  void RunActionB() override { ++actionsB; }
  bool CanRunActionA() const override { return canA; }
  bool CanRunActionB() const override { return canB; }
  bool IsLookAllowed() const override { return look; }
  ecs::PackedId GetCurrentUnitId() const override { return current; }
  uint8_t GetNamedPlayerIndex() const override { return named; }
  void RunActionC() override { ++actionsC; }
};

// Returns the object and not its image, so that callers can hang further children on it, as
// HudButtonChild does with the label.
inline engine::Ref<engine::GameObject> HudImage(const engine::Ref<engine::GameObject>& parent, const std::string& name) {
  auto go = HudChild(parent, name);
  go->AddComponent<engine::Image>();
  return go;
}

inline engine::Ref<engine::GameObject> HudText(const engine::Ref<engine::GameObject>& parent, const std::string& name) {
  auto go = HudChild(parent, name);
  go->AddComponent<engine::Text>();
  return go;
}

/// A heads-up button: an image with a label.
inline engine::Ref<engine::GameObject> HudButtonChild(const engine::Ref<engine::GameObject>& parent,
                                                       const std::string& name) {
  auto go = HudImage(parent, name);
  HudText(go, HudButton::kLabelChild);
  return go;
}

// Goes to the PointerEventListener beside the button and not to the button itself, the way a real
// pointer event would arrive. The listener is used without a null test, so the button must already
// have one.
inline void ClickButton(HudButton* button) {
  auto listener = button->GetGameObject()->GetComponent<PointerEventListener>();
  engine::PointerEventData e;
  listener->OnPointerClick(e);
}

// Sends one half of a press, so a test can let time pass between down and up for hold buttons.
// Both halves carry pointer id 7, so that a release can be matched to its press.
inline void PressButton(HudButton* button, bool down) {
  auto listener = button->GetGameObject()->GetComponent<PointerEventListener>();
  engine::PointerEventData e;
  e.pointerId = 7;
  if (down) {
    listener->OnPointerDown(e);
  } else {
    listener->OnPointerUp(e);
  }
}

// The unit control view's tree in three panels: main with the joystick, look pad, action buttons
// and option letters; second with the unit entries and names; third with progress, tip and toggle.
// Alert, effect parent and marker hang straight from the root.
inline engine::Ref<engine::GameObject> UnitControlPrefab() {
  using V = UnitControlView;
  auto root = HudChild(nullptr, V::kPrefabName);
  HudText(root, V::kAreaNamePath);
  auto main = HudChild(root, V::kMainPanelPath);
  HudChild(main, V::kJoystickPath)->AddComponent<IndicatorJoystick>();
  HudChild(main, V::kJoystickVisualPath);
  HudChild(main, V::kLookPadPath)->AddComponent<TouchPad>();
  // HudButtonChild gives every button an image and a label child, both of which the button code
  // may look up.
  for (const char* b : {V::kHoldAPath, V::kSkipPath, V::kSkillPath, V::kHoldBPath, V::kCounterAPath, V::kCounterBPath}) {
    HudButtonChild(main, b);
  }
  auto options = HudChild(main, V::kOptionPanelPath);
  HudChild(options, OptionLetterPanel::kRowPath);
  HudChild(options, OptionLetterPanel::kSinglePath);
  // The template for one option letter; unlike the unit entry below, it is left active.
  auto tpl = HudImage(options, OptionLetterPanel::kTemplateName);
  HudText(tpl, OptionLetterPanel::kLabelName);
  auto second = HudChild(root, V::kSecondPanelPath);
  HudButtonChild(second, V::kSideAPath);
  HudButtonChild(second, V::kSideBPath);
  auto entry = HudChild(HudChild(second, V::kEntryParentPath), "Template");
  for (const char* part : {UnitEntryItem::kFramePath, UnitEntryItem::kDestroyedPath, UnitEntryItem::kSelectionPath}) {
    HudImage(entry, part);
  }
  // Switched off once its parts are in place, since it is a pattern for entries and not an entry
  // itself.
  entry->SetActive(false);
  HudImage(second, V::kUnitIconPath);
  HudText(second, V::kNamedPlayerPath);
  HudText(second, V::kOwnerPath);
  auto third = HudChild(root, V::kThirdPanelPath);
  // The progress root is a bare object and the image sits on its Fill child.
  HudImage(HudChild(third, V::kProgressRootPath), "Fill");
  HudText(third, V::kTipName);
  HudButtonChild(third, V::kTogglePath);
  HudChild(root, V::kAlertPath);
  HudChild(root, V::kEffectParentPath);
  HudChild(root, V::kMarkerPath);
  return root;
}

// The second side's view has no panels: its controls hang directly from the root, apart from the
// fill and the unit entry template.
inline engine::Ref<engine::GameObject> SideTwoPrefab() {
  using V = SideTwoControlView;
  auto root = HudChild(nullptr, V::kPrefabName);
  HudChild(root, V::kLookPadPath)->AddComponent<TouchPad>();
  for (const char* b : {V::kHoldAPath, V::kTogglePath, V::kHoldBPath, V::kSideBPath, V::kSideAPath, V::kProgressActionPath}) {
    HudButtonChild(root, b);
  }
  HudImage(root, V::kIconPath);
  HudText(root, V::kNamePath);
  HudImage(HudChild(root, V::kProgressPath), "Fill");
  HudText(root, V::kTipPath);
  HudChild(root, V::kAlertPath);
  auto entry = HudChild(HudChild(root, V::kEntryParentPath), "Template");
  // The first two markers are bare objects and the third carries an image, so the order of
  // kMarkerPaths matters here.
  HudChild(entry, SideTwoUnitEntry::kMarkerPaths[0]);
  HudChild(entry, SideTwoUnitEntry::kMarkerPaths[1]);
  HudImage(entry, SideTwoUnitEntry::kMarkerPaths[2]);
  entry->SetActive(false);
  HudText(root, V::kAreaPath);
  return root;
}


// A participant with an id built from its index, for views that tell players apart. Uid, values
// and the three flags can be changed by a test; name, character and position are fixed, and it is
// never gone.
struct HudPlayer final : battle::IBattleParticipant {
  HudPlayer(uint8_t index, int team) : id(ecs::PackedId(PackedIdUtil::ComposeKindOwner(10, index))), side(team) {}
  ecs::PackedId id;
  int side;
  int64_t uid = 0;
  // The first value starts at the maximum of 100 and the second at 0. Changing the first to 50
  // makes it half of the maximum.
  std::pair<int32_t, int32_t> values{100, 0};
  int32_t maximum = 100;
  bool state = false, badge = false, indicator = false;
  ecs::PackedId GetPackedId() const override { return id; }
  std::string GetDisplayName() const override { return "p"; }
  int32_t GetCharacterId() const override { return 1; }
  int32_t GetSide() const override { return side; }
  std::pair<int32_t, int32_t> GetValues() const override { return values; }
  int32_t GetValueMaximum() const override { return maximum; }
  bool IsGone() const override { return false; }
  int32_t GetStateCode() const override { return 0; }
  engine::Vector3 GetPosition() const override { return {}; }
  int64_t GetUid() const override { return uid; }
  bool GetStateFlag() const override { return state; }
  bool HasBadge() const override { return badge; }
  bool ShowsIndicator() const override { return indicator; }
};


// A plainer participant for views that need just a value pair. Its id is a default one, so two
// mates cannot be told apart by id, and it does not override the uid, flag, badge and indicator
// getters, which keep the interface's own behaviour.
struct HudMate final : battle::IBattleParticipant {
  std::pair<int32_t, int32_t> values{100, 0};
  ecs::PackedId GetPackedId() const override { return {}; }
  std::string GetDisplayName() const override { return "m"; }
  int32_t GetCharacterId() const override { return 1; }
  int32_t GetSide() const override { return 1; }
  std::pair<int32_t, int32_t> GetValues() const override { return values; }
  int32_t GetValueMaximum() const override { return 100; }
  bool IsGone() const override { return false; }
  int32_t GetStateCode() const override { return 0; }
  engine::Vector3 GetPosition() const override { return {}; }
};


// A spectate controller whose member list, watched player and out flags are set by the test. It
// does not raise changed by itself: after editing the fields a test must raise the event if the
// view is to hear of it.
struct HudSpectateList final : battle::TeamSpectateController {
  std::vector<battle::SpectateMember> members;
  // 0 stands for nobody here, as IsOut counts player 0 as out.
  uint8_t watched = 0;
  std::map<uint8_t, bool> out;
  battle::ContextEvent<battle::SpectateChange> changed;
  std::function<bool(uint8_t, uint8_t)> GetComparison() const override {
    // Orders members by rising player index; being a strict less-than, it is fit for a standard
    // sort.
    return [](uint8_t a, uint8_t b) { return a < b; };
  }
  // Next and previous do nothing, so the watched player moves just when the test sets the field.
  void SelectNext() override {}
  void SelectPrevious() override {}
  std::string GetName(uint8_t p) const override { return "mate" + std::to_string(p); }
  // Player 0 is out whatever the map says. Others are out if mapped to true: with {3: true, 4:
  // false}, 3 is out, while 4 and an unlisted 5 are not. The count test comes first because at
  // throws for a missing key.
  bool IsOut(uint8_t p) const override { return p == 0 || (out.count(p) && out.at(p)); }
  bool IsWatched(uint8_t p) const override { return p == watched; }
  std::vector<battle::SpectateMember> GetMembers() const override { return members; }
  void AddListener(const ChangeListener& l) override { changed.Add(l); }
  void RemoveListener(const ChangeListener& l) override { changed.Remove(l); }
};


// The scoreboard's tree: clock, two counters and two frames, then a group of kItems member items
// for each side.
inline engine::Ref<engine::GameObject> ScoreboardPrefab() {
  auto root = HudChild(nullptr, TeamScoreboardView::kPrefabName);
  for (const char* t : {TeamScoreboardView::kClockPath, TeamScoreboardView::kFirstCounterPath, TeamScoreboardView::kSecondCounterPath}) HudText(root, t);
  HudImage(root, TeamScoreboardView::kOwnFramePath);
  HudImage(root, TeamScoreboardView::kOtherFramePath);
  for (const char* side : {TeamScoreboardView::kOwnItemFormat, TeamScoreboardView::kOtherItemFormat}) {
    const std::string path = side;
    // The item format is a path with one group before its slash. A format of "Own/Item" would make
    // a group Own holding Item0, Item1 and so on: the part after the slash is used as a plain
    // prefix for the index.
    auto group = HudChild(root, path.substr(0, path.find('/')));
    for (int i = 0; i < TeamScoreboardView::kItems; ++i) {
      auto item = HudChild(group, path.substr(path.find('/') + 1) + std::to_string(i));
      HudImage(item, TeamMemberItem::kIconPath);
      HudChild(item, TeamMemberItem::kBadgePath);
      HudImage(item, TeamMemberItem::kPlaceholderPath);
      // State/Mark, Bars/Value and Bars/Second are literal names, so a change to the item's paths
      // must be repeated here.
      HudChild(HudChild(item, "State"), "Mark");
      HudChild(item, TeamMemberItem::kFocusPath);
      auto bars = HudChild(item, "Bars");
      HudImage(bars, "Value");
      HudImage(bars, "Second");
      HudChild(HudChild(item, TeamMemberItem::kIndicatorPath), "Arrow");
      HudChild(item, TeamMemberItem::kActivityPath);
    }
  }
  return root;
}

// The spectate panel's tree: three buttons, the member slots, the watched player's name and bars,
// and the loadout panel with its weapon slots.
inline engine::Ref<engine::GameObject> SpectatePrefab() {
  auto root = HudChild(nullptr, SpectatePanelView::kPrefabName);
  for (const char* b : {SpectatePanelView::kNextPath, SpectatePanelView::kPreviousPath, SpectatePanelView::kSideActionPath}) HudButtonChild(root, b);
  auto slots = HudChild(root, "Slots");
  for (int i = 0; i < SpectatePanelView::kSlots; ++i) {
    auto slot = HudChild(slots, "Slot" + std::to_string(i));
    // Every slot holds one child for each of its states, so the item can switch between them.
    for (const char* s : SpectateSlotItem::kStatePaths) HudChild(slot, s);
  }
  HudText(root, SpectatePanelView::kNamePath);
  auto health = HudChild(root, SpectatePanelView::kHealthPath);
  HudImage(health, "Fill");
  auto armour = HudChild(root, SpectatePanelView::kArmourPath);
  HudImage(armour, "Fill");
  HudText(root, SpectatePanelView::kAreaPath);
  auto loadout = HudChild(root, SpectatePanelView::kLoadoutPath);
  HudImage(loadout, LoadoutPanel::kPortraitPath);
  HudText(loadout, LoadoutPanel::kDisplayNamePath);
  HudText(loadout, LoadoutPanel::kCharacterNamePath);
  HudChild(loadout, LoadoutPanel::kSideOnePath);
  HudChild(loadout, LoadoutPanel::kSideOtherPath);
  // Four slots, numbered 0 to 3 after the prefix. The count is written here by hand, not taken
  // from LoadoutPanel.
  for (int i = 0; i < 4; ++i) {
    auto slot = HudChild(loadout, LoadoutPanel::kSlotPrefix + std::to_string(i));
    HudImage(slot, LoadoutSlotWidget::kIconPath);
    HudText(slot, LoadoutSlotWidget::kNamePath);
    // The loaded and spare counts each sit on a Text child of their own parent, not on the parent.
    HudText(HudChild(slot, "Loaded"), "Text");
    HudText(HudChild(slot, "Spare"), "Text");
  }
  HudImage(HudChild(loadout, "Health"), "Fill");
  HudChild(root, SpectatePanelView::kDestroyedPath);
  return root;
}

}  // namespace kestrel::ui::testing
