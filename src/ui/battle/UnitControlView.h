#pragma once
// Team 1's unit control heads-up view: a centred row with one entry per
// controllable unit (the driven one marked, destroyed ones leaving the row),
// the names of the driven unit's owner and of a player the side names, a
// joystick, a look pad and the hold, skill, counted-action, skip, toggle and
// side buttons. Presses go into the input state or to the side object;
// which buttons exist is the layout row (ConfigTable73) of the session's
// layout id. Main thread only.

#include <any>
#include <map>
#include <memory>
#include <vector>

#include "battle/context/ContextEvent.h"
#include "battle/context/HudReports.h"
#include "battle/context/SideControls.h"
#include "character/remote_device/DevicePanelState.h"
#include "ecs/PackedId.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

class HudButton;
class HudEffectSet;
class IndicatorJoystick;
class OptionLetterPanel;
class TouchPad;

/// A transform shown by scale only while both of its flags are set.
class DualFlagVisibility {
 public:
  explicit DualFlagVisibility(engine::Ref<engine::Transform> transform = nullptr) : transform_(std::move(transform)) {}
  void SetFirst(bool flag) {
    first_ = flag;
    Apply();
  }
  void SetSecond(bool flag) {
    second_ = flag;
    Apply();
  }
  void Apply();
  /// The layout's flag (first) and the element's own (second) must both be set.
  bool IsShown() const;
  const engine::Ref<engine::Transform>& transform() const { return transform_; }

 private:
  engine::Ref<engine::Transform> transform_;
  bool first_ = true;
  bool second_ = true;
};

/// Orders units by id, ascending.
struct UnitIdAscendingComparer {
  bool operator()(const battle::IControllableUnit* a, const battle::IControllableUnit* b) const {
    return a->GetId().ToInt64() < b->GetId().ToInt64();
  }
};

/// One unit's entry of the row. Flags: 1 present, 2 absent (hidden), 4 the
/// local player's, 8 another's, 16 driven, 32 destroyed.
class UnitEntryItem {
 public:
  static constexpr const char* kFramePath = "Frame";
  static constexpr const char* kDestroyedPath = "Destroyed";
  static constexpr const char* kSelectionPath = "Selection";

  UnitEntryItem(battle::IControllableUnit* unit, engine::Ref<engine::GameObject> object)
      : unit_(unit), object_(std::move(object)) {}
  void Init();
  void SetFlags(int flags);
  /// Out of the row for good: hidden, not shown.
  void MarkRemoved();

  battle::IControllableUnit* unit() const { return unit_; }
  const engine::Ref<engine::GameObject>& object() const { return object_; }
  int flags() const { return flags_; }
  bool shown() const { return shown_; }
  bool removed() const { return removed_; }
  const engine::Ref<engine::Image>& frameImage() const { return frameImage_; }
  const engine::Ref<engine::Image>& selectionImage() const { return selectionImage_; }
  const engine::Ref<engine::Transform>& frame() const { return frame_; }
  const engine::Ref<engine::Transform>& destroyedMark() const { return destroyed_; }
  const engine::Ref<engine::Transform>& selection() const { return selection_; }

 private:
  int flags_ = 1;
  battle::IControllableUnit* unit_;
  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::Transform> frame_, destroyed_, selection_;
  engine::Ref<engine::Image> frameImage_, destroyedImage_, selectionImage_;
  bool removed_ = false;
  bool shown_ = false;
};

class UnitControlView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "UnitControlView";
  static constexpr const char* kAreaNamePath = "AreaName";
  static constexpr const char* kMainPanelPath = "Main";
  static constexpr const char* kJoystickPath = "Joystick";
  static constexpr const char* kJoystickVisualPath = "JoystickVisual";
  static constexpr const char* kLookPadPath = "LookPad";
  static constexpr const char* kHoldAPath = "HoldA";
  static constexpr const char* kSkipPath = "Skip";
  static constexpr const char* kSkillPath = "Skill";
  static constexpr const char* kHoldBPath = "HoldB";
  static constexpr const char* kSecondPanelPath = "Units";
  static constexpr const char* kSideAPath = "SideA";
  static constexpr const char* kSideBPath = "SideB";
  static constexpr const char* kEntryParentPath = "Row";
  static constexpr const char* kEntryTemplatePath = "Row/Template";
  static constexpr const char* kUnitIconPath = "NamedIcon";
  static constexpr const char* kNamedPlayerPath = "NamedPlayer";
  static constexpr const char* kOwnerPath = "Owner";
  static constexpr const char* kThirdPanelPath = "Progress";
  static constexpr const char* kProgressRootPath = "Bar";
  static constexpr const char* kProgressFillPath = "Bar/Fill";
  static constexpr const char* kTipName = "Tip";
  static constexpr const char* kTogglePath = "Toggle";
  static constexpr const char* kAlertPath = "Alert";
  static constexpr const char* kCounterAPath = "CounterA";
  static constexpr const char* kCounterBPath = "CounterB";
  static constexpr const char* kEffectParentPath = "Effects";
  static constexpr const char* kOptionPanelPath = "Options";
  static constexpr const char* kMarkerPath = "CurrentMarker";
  static constexpr const char* kTintChild = "Tint";
  static constexpr const char* kEffectNames[2] = {"UnitCountedA", "UnitCountedB"};
  static constexpr const char* kEntryName = "Unit{0}";
  static constexpr const char* kNoLayout = "unit controls: no layout row {0}";
  static constexpr float kEntrySpacing = 43;
  static constexpr int kTipText = 13017;
  static constexpr int kEmptyRevealHint = 25;
  static constexpr float kTipSeconds = 0.05f;
  /// The request the skill button raises while it cools down.
  static constexpr int kCoolingKind = 2;
  static constexpr int kCoolingCode = 7;
  static constexpr float kCoolingSeconds = 1.5f;

  UnitControlView();
  ~UnitControlView() override;

  /// args[0] == 1: the counted-action effect is switched off for good.
  void OnMessage(BaseView* sender, const ViewArgs& args) override;
  void OnUpdate() override;
  void OnDestroying() override;
  /// Refreshes the marker of the current entry and runs one frame.
  void DoRefresh() override;

  // What tests and the bench read.
  const std::vector<std::shared_ptr<UnitEntryItem>>& entries() const { return entries_; }
  UnitEntryItem* FindEntry(ecs::PackedId id) const;
  UnitEntryItem* currentEntry() const { return currentEntry_; }
  bool unitDestroyed() const { return unitDestroyed_; }
  HudButton* button(const char* path) const;
  const engine::Ref<engine::GameObject>& alert() const { return alertObject_; }
  const engine::Ref<engine::Text>& ownerText() const { return ownerText_; }
  const engine::Ref<engine::Text>& namedPlayerText() const { return namedPlayerText_; }
  const engine::Ref<engine::Text>& areaNameText() const { return areaNameText_; }
  const engine::Ref<engine::Text>& tipText() const { return tipText_; }
  const engine::Ref<engine::Transform>& tip() const { return tipTransform_; }
  const engine::Ref<engine::Transform>& progressRoot() const { return progressRoot_; }
  const engine::Ref<engine::Transform>& marker() const { return markerTransform_; }
  const DualFlagVisibility& joystickShown() const { return joystickShown_; }
  const engine::Ref<TouchPad>& lookPad() const { return lookPad_; }
  const engine::Ref<IndicatorJoystick>& joystick() const { return joystick_; }
  HudEffectSet* effects() const { return effects_.get(); }
  OptionLetterPanel* optionPanel() const { return optionPanel_.get(); }
  /// What the driven device last published, entry by entry (a reset empties it).
  const character::DevicePanelState& devicePanel() const { return deviceState_; }
  /// The driven device's fire, when it has given one.
  void FireDevice();

 protected:
  void OnBindControls() override;
  void OnAddListeners() override;
  void OnInit() override;

 private:
  void Subscribe();
  void AttachSide();
  void BuildEntries();
  void CountedAction();
  void OnHoldPressed();
  void TryStartSkill();
  void ResetSkill();
  void UpdateMarker(UnitEntryItem* entry);
  void ApplyLayout();
  void UpdateControls();
  void UpdateEntries();
  void RemoveEntry(UnitEntryItem* entry);
  void LayoutRow();
  void OnEntryDeselected();
  void OnEntrySelected();
  void UpdateNames();
  void CheckPhaseEnd();
  void UpdateVisibility();
  void UpdateEffect();
  void AlignJoystick();
  void UpdateAreaName();
  void WriteInput();
  void OnSideTwoRevealed(const battle::RevealList& list);
  void OnUnitDestroyed(int32_t sideCode, ecs::PackedId id);
  void HideTip();
  bool CurrentCountedReady() const;

  std::unique_ptr<HudButton> holdButtonA_;
  engine::Ref<IndicatorJoystick> joystick_;
  engine::Ref<engine::Transform> joystickTransform_;
  engine::Ref<engine::GameObject> joystickObject_;
  DualFlagVisibility joystickShown_;
  std::unique_ptr<HudButton> counterButtonA_, skipButton_, skillButton_, holdButtonB_;
  engine::Ref<engine::GameObject> lookPadObject_;
  engine::Ref<TouchPad> lookPad_;
  std::unique_ptr<HudButton> counterButtonB_, sideButtonA_, sideButtonB_;
  engine::Ref<engine::Image> unitIcon_;
  engine::Ref<engine::Text> namedPlayerText_, ownerText_;
  std::unique_ptr<HudButton> toggleButton_;
  engine::Ref<engine::Image> progressFill_;
  engine::Ref<engine::GameObject> progressFillObject_;
  engine::Ref<engine::Transform> progressRoot_;
  engine::Ref<engine::Text> tipText_;
  engine::Ref<engine::GameObject> tipObject_;
  engine::Ref<engine::Transform> tipTransform_;
  engine::Ref<engine::GameObject> alertObject_;
  engine::Ref<engine::Transform> markerTransform_;
  std::map<ecs::PackedId, std::shared_ptr<UnitEntryItem>> entryById_;
  std::vector<std::shared_ptr<UnitEntryItem>> entries_;
  std::vector<std::shared_ptr<UnitEntryItem>> orderedEntries_;
  bool orderDirty_ = false;
  ecs::PackedId currentUnitId_;
  UnitEntryItem* currentEntry_ = nullptr;
  uint8_t namedPlayer_ = 255;
  int visibleCount_ = 0;
  engine::Ref<engine::Transform> entryParent_;
  engine::Ref<engine::GameObject> entryTemplate_;
  bool unitDestroyed_ = false;
  battle::ISideUnitControl* side_ = nullptr;
  std::unique_ptr<HudEffectSet> effects_;
  bool effectAllowed_ = true;
  std::unique_ptr<OptionLetterPanel> optionPanel_;
  engine::Ref<engine::Text> areaNameText_;
  int32_t lastAreaId_ = -1;
  int layoutId_ = 0;

  battle::ContextEvent<>::HandlerType resetHandler_;
  battle::ContextEvent<battle::RevealList>::HandlerType revealHandler_;
  battle::ContextEvent<int32_t, ecs::PackedId>::HandlerType destroyedHandler_;
  /// Unknown current unit ids already logged (the text would repeat every frame).
  ecs::PackedId loggedMissingUnit_;
  /// The battle's device panel while this view is up: a driven device publishes into it.
  character::DevicePanelModel deviceModel_;
  character::DevicePanelState deviceState_;
  void OnDevicePanel(const character::DevicePanelState& update);
};

}  // namespace kestrel::ui
