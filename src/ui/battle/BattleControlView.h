#pragma once
// The battle's touch controls: the movement stick, the touch pad that turns
// the camera, the fire buttons, the posture, jump, interact, reload, aim, lean
// and auto-run buttons, the operation slots, the crosshair and the zone label.
// It does not move the character: every frame it writes the touch state into
// the input singleton, which the local agent reads, and redraws each control
// from the agent, the battle context and the saved settings. Which controls
// exist is the control layout row of the session's layout id. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/Handler.h"
#include "ecs/PackedId.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "ui/BaseView.h"
#include "ui/LocalizedText.h"
#include "ui/battle/ControlWidgets.h"
#include "ui/battle/MarkButton.h"
#include "ui/battle/MoveIndicators.h"
#include "ui/battle/OperationButton.h"
#include "ui/battle/StateWidgetMap.h"
#include "ui/framework/PanelSwitcher.h"
#include "ui/framework/PointerGestures.h"
#include "ui/framework/SegmentBar.h"
#include "ui/panels/widgets/FillBar.h"
#include "ui/battle/WeaponSlots.h"
#include "battle/context/ContextCommand.h"
#include "battle/context/ContextEvent.h"
#include "ui/framework/TouchPad.h"

namespace kestrel::character {
class Character;
}
namespace kestrel::battle {
class BattleContext;
}

namespace kestrel::ui {

class BattleControlView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "BattleControlView";
  // Children of the view.
  static constexpr const char* kControlsPath = "Controls";
  static constexpr const char* kTouchAreaPath = "TouchArea";
  static constexpr const char* kCrosshairPath = "Crosshair";
  // Children below the controls.
  static constexpr const char* kReloadPath = "ReloadButton";
  static constexpr const char* kCrouchPath = "CrouchButton";
  static constexpr const char* kPronePath = "ProneButton";
  static constexpr const char* kSpecialPath = "SpecialButton";
  static constexpr const char* kActionPath = "ActionButton";
  static constexpr const char* kPanelPath = "PanelButton";
  static constexpr const char* kIconName = "Icon";
  static constexpr const char* kAutoRunIndicatorPath = "AutoRunIndicator";
  static constexpr const char* kJoystickName = "Joystick";
  static constexpr const char* kJoystickAreaName = "JoystickArea";
  static constexpr const char* kRunMarkerPath = "Markers/RunMarker";
  static constexpr const char* kLowRunMarkerPath = "Markers/LowRunMarker";
  static constexpr const char* kActionGroupPath = "ActionGroup";
  static constexpr const char* kJumpPath = "JumpButton";
  static constexpr const char* kJumpLabelPath = "Label";
  static constexpr const char* kInteractPath = "InteractButton";
  static constexpr const char* kZonePath = "ZoneLabel";
  static constexpr const char* kStancePath = "Stances";
  static constexpr const char* kFireMainPath = "FireMain";
  static constexpr const char* kFireBPath = "FireB";
  static constexpr const char* kFireCPath = "FireC";
  static constexpr const char* kMarkerPath = "Marker";
  static constexpr const char* kMarkerImagePath = "MarkerImage";
  static constexpr const char* kCountdownPath = "Countdown";
  static constexpr const char* kProgressSliderName = "ProgressSlider";
  static constexpr const char* kProgressTextName = "ProgressText";
  static constexpr const char* kProgressButtonName = "ProgressButton";
  static constexpr const char* kHealthBarPath = "HealthBar";
  static constexpr const char* kArmourBarPath = "ArmourBar";
  static constexpr const char* kBadgeAPath = "BadgeA";
  static constexpr const char* kBadgeBPath = "BadgeB";
  /// Weapon slots 1, 2 and 3 below the controls.
  static constexpr const char* kWeaponSlotPaths[3] = {"WeaponSlot1", "WeaponSlot2", "WeaponSlot3"};
  /// The override-body mode's group below the view, with the energy bar.
  static constexpr const char* kModeGroupPath = "ModeGroup";
  static constexpr const char* kEnergyPath = "Energy";
  static constexpr const char* kEnergyFillPath = "EnergyFill";
  static constexpr const char* kFireRegionPath = "FireRegion";
  static constexpr const char* kSecondarySkillPrefab = "prefabs/ui/battle/SecondarySkillButton";
  static constexpr int kWaitHint = 26;
  /// Seconds between the two taps of the fire region's double tap.
  static constexpr float kFireTapWindow = 0.2f;
  /// Slots 0, 1, 5, 6 and 7 sit at "Slot<id>"; 2, 3 and 4 at these paths.
  static constexpr const char* kSlotPrefix = "Slot";
  static constexpr const char* kItemSlotPaths[3] = {"Items/Slot2", "Items/Slot3", "Items/Slot4"};
  /// The crosshair panels loaded in advance.
  static constexpr const char* kCrosshairPanels[2] = {"CrosshairDot", "CrosshairCross"};
  static constexpr const char* kNoLayout = "battle controls: no control layout row {0}; the layout stays";
  static constexpr int kJumpVaultText = 13002;
  static constexpr int kJumpClimbText = 13009;
  static constexpr int kMountedLayout = 2;

  /// The common button colours of the battle interface.
  static const settings::HudSlotColors& GetPalette() { return ControlPalette(); }

  BattleControlView();

  void OnBindControls() override;
  void OnAddListeners() override;
  void OnShow(const std::any& data) override;
  void OnUpdate() override;
  void OnHide() override;
  void OnDestroying() override;
  /// [1] switches the crosshair off for the view's life; other values change nothing.
  void OnMessage(BaseView* sender, const ViewArgs& args) override;

  /// The per-frame work: layout, widgets, slot buttons, the input state and the controls' looks.
  void Refresh();
  void ApplyLayout();
  void ResetFireState();
  /// The countdown ring over a placed object's button, by the object's id.
  void StartCountdown(ecs::PackedId id, float seconds);
  void StopCountdown(ecs::PackedId id);
  /// Shows the marker while the character's attribute 15 is 0.
  void UpdateMarkerVisibility();
  /// 1 − energy / maximum, within 0..1.
  float GetEnergyShortfall() const;
  void RefreshWeaponWidgets();
  void UpdateWeaponSlotHighlight();
  void UpdateBadges();
  void UpdateHealthBars();
  void SetHealthMaximum();
  void ShowEnergyBar();
  void CheckContextState();
  /// A secondary skill button under `parent`, not kept among the slots.
  std::unique_ptr<OperationButton> AddSecondarySkillButton(const engine::Ref<engine::Transform>& parent,
                                                           std::shared_ptr<IOperationButtonData> data);
  void AddRefreshHandler(const Handler<>& handler) { refreshEvent_ = refreshEvent_ + handler; }
  void RemoveRefreshHandler(const Handler<>& handler) { refreshEvent_ = refreshEvent_ - handler; }

  // Handlers (public for the view's callers and tests).
  void OnReloadPressed();
  void OnCrouchPressed();
  void OnPronePressed();
  void OnJumpReleased();
  void OnInteractReleased();
  void ToggleAim();
  void OnJoystickReleased(float x, float y);
  void OnFirePressed() { firePressed_ = true; }
  void OnFireReleased() { firePressed_ = false; }
  void OnSidePressed(bool first);
  void OnSideReleased(bool first);
  void OnReleaseActionPressed();
  void OnFireAreaTapped();
  void OnFireAreaPressed(float x, float y);
  void OnModePanelPressed();
  void OnModeEntered();
  void OnModeLeft();
  void OnPlayerMessage(const battle::PlayerActionReport& message);
  void ShowWaitHint(const battle::PlayerActionReport& message);
  static bool IsSpecialPosture(int motionState);
  /// The pixel radius of a cone of `degrees` on a screen of `height` pixels and 60° vertical view.
  static float CrosshairSize(float degrees, float height);

  // What tests and the benchmark look at.
  const engine::Ref<IndicatorJoystick>& joystick() const { return joystick_; }
  const engine::Ref<TouchPad>& touchPad() const { return touchPad_; }
  const std::map<int, std::unique_ptr<OperationButton>>& slots() const { return slots_; }
  FireOperationData* fireButton(int slotId) const;
  PanelSwitcher* crosshair() const { return crosshair_.get(); }
  bool crosshairEnabled() const { return crosshairEnabled_; }
  ControlButton& reloadButton() { return reloadButton_; }
  ControlButton& crouchButton() { return crouchButton_; }
  ControlButton& proneButton() { return proneButton_; }
  AimButton* aimButton() const { return aimButton_; }
  LeanButtons* leanButtons() const { return leanButtons_; }
  AutoRunButton& autoRunButton() { return autoRunButton_; }
  MarkButton& cooldownButton() { return cooldownButton_; }
  const engine::Ref<StateWidgetMap>& stanceMap() const { return stanceMap_; }
  const engine::Ref<engine::Transform>& stanceIcon() const { return stanceIcon_; }
  const engine::Ref<engine::RectTransform>& jumpRect() const { return jumpRect_; }
  const engine::Ref<engine::RectTransform>& interactRect() const { return interactRect_; }
  const engine::Ref<engine::Text>& zoneLabel() const { return zoneLabel_; }
  const engine::Ref<engine::RectTransform>& markerRect() const { return markerRect_; }
  const CooldownOverlay& countdown() const { return countdown_; }
  SegmentBar* healthBar() const { return healthBar_.get(); }
  FillBar* armourBar() const { return armourBar_.get(); }
  CountBadge* badge(int which) const { return which == 0 ? badgeA_.get() : badgeB_.get(); }
  WeaponSlotController& weaponSlot(int number) {
    return number == 1 ? weaponSlotOne_ : number == 2 ? weaponSlotTwo_ : weaponSlotThree_;
  }
  const engine::Ref<engine::RectTransform>& progressSliderRect() const { return progressSliderRect_; }
  const engine::Ref<engine::Slider>& progressSlider() const { return progressSlider_; }
  const engine::Ref<engine::Text>& progressText() const { return progressText_; }
  const engine::Ref<engine::RectTransform>& energyRect() const { return energyRect_; }
  const engine::Ref<engine::Image>& energyFill() const { return energyFill_; }
  const engine::Ref<engine::RectTransform>& fireButtonRect() const { return fireButtonRect_; }
  const engine::Ref<engine::GameObject>& modeGroup() const { return modeGroup_; }
  DoubleTapDetector& fireAreaTap() { return fireAreaTap_; }
  int layoutId() const { return layoutId_; }
  void SetRefreshInterval(int interval) { refreshInterval_ = interval; }

 private:
  void BindControls(const engine::Ref<engine::Transform>& root);
  void BindJoystick(const engine::Ref<engine::Transform>& root);
  void BindSlots(const engine::Ref<engine::Transform>& root);
  void CreateSlot(const engine::Ref<engine::Transform>& root, const char* path, int slotId,
                  std::shared_ptr<IOperationButtonData> data);
  std::shared_ptr<OperationSlotData> CreateItemSlotBinding(int kind);
  FireOperationData* CreateFireButton(const engine::Ref<engine::Transform>& root, const char* path, int slotId,
                                      int operationId, std::function<void()> press, std::function<void()> release);
  ControlButton& CreateButton(ControlButton& button, const engine::Ref<engine::Transform>& root, const char* path,
                              std::function<void()> callback);
  template <class T>
  T* CreateWidget();
  engine::Ref<PointerEventListener> GetSlotListener(const engine::Ref<engine::Transform>& root, const char* path) const;
  void SetJoystickEnabled(bool on);
  void UpdateSlots();
  void UpdateZone();
  void PushInput();
  void PushFireInput();
  void AlignJoystickRect();
  void UpdateActionButtons();
  void SelectJoystickIndicator();
  void UpdateCrosshair();
  void UpdateFireButtons();
  void RefreshStance();
  void UpdateCrouchButton();
  void UpdateProneButton();
  void UpdateSpecialButton();
  void UpdateActionButton();
  void BindWeaponSlots(const engine::Ref<engine::Transform>& root);
  void BindEnergyBar();
  void BindFireArea(const engine::Ref<engine::Transform>& view);
  void ReleaseFireArea();
  void SubscribeContext(bool on);

  int refreshInterval_ = 1;
  int refreshCountdown_ = 0;
  engine::Ref<IndicatorJoystick> joystick_;
  engine::Ref<engine::RectTransform> joystickRect_, joystickArea_, joystickAreaParent_;
  engine::Ref<TouchPad> touchPad_;
  engine::Ref<PointerEventListener> jumpListener_;
  engine::Ref<engine::RectTransform> jumpRect_;
  engine::Ref<LocalizedText> jumpLabel_;
  engine::Ref<PointerEventListener> interactListener_;
  engine::Ref<engine::RectTransform> interactRect_;
  engine::Ref<engine::Slider> progressSlider_;
  engine::Ref<engine::RectTransform> progressSliderRect_;
  engine::Ref<engine::Button> progressButton_;
  engine::Ref<engine::RectTransform> progressButtonRect_;
  engine::Ref<engine::Text> progressText_;
  engine::Ref<engine::RectTransform> progressTextRect_;
  int progressClickToken_ = 0;
  bool fireSchemeOne_ = false;
  bool sideOneA_ = false, sideOneB_ = false, sideZeroA_ = false, sideZeroB_ = false;
  bool firePressed_ = false;
  engine::Ref<engine::Transform> stanceIcon_;
  engine::Ref<StateWidgetMap> stanceMap_;
  std::unique_ptr<PanelSwitcher> crosshair_;
  bool crosshairEnabled_ = true;
  /// Takes the battle's local agent when it is another than the one held.
  void FollowLocalAgent();
  /// A handle, not a pointer: the agent is destroyed with its character (a death, a round's end) before the
  /// view hears of the next one, and a tap in between must find nothing.
  engine::Ref<character::LocalCharacterAgent> localAgent_;
  /// The buttons are bound to an agent's operations (a live one or one since gone).
  bool followingAgent_ = false;
  engine::Ref<engine::Text> zoneLabel_;
  engine::Ref<engine::RectTransform> markerRect_;
  engine::Ref<engine::Image> markerImage_;
  std::unique_ptr<SegmentBar> healthBar_;
  std::unique_ptr<FillBar> armourBar_;
  std::unique_ptr<CountBadge> badgeA_, badgeB_;
  engine::Ref<engine::GameObject> modeGroup_;
  engine::Ref<engine::GameObject> energyObject_;
  engine::Ref<engine::RectTransform> energyRect_;
  engine::Ref<engine::Image> energyFill_;
  DoubleTapDetector fireAreaTap_;
  TouchDragArea fireAreaDrag_;
  Handler<> fireTapHandler_;
  Handler<float, float> firePressHandler_;
  CooldownOverlay countdown_;
  Handler<> refreshEvent_;
  engine::Ref<engine::RectTransform> fireButtonRect_;
  ControlButton specialButton_, proneButton_, crouchButton_, actionButton_, panelButton_, reloadButton_;
  AutoRunButton autoRunButton_;
  MarkButton cooldownButton_;
  AimButton* aimButton_ = nullptr;
  LeanButtons* leanButtons_ = nullptr;
  std::shared_ptr<FireOperationData> fireButtonB_, fireButtonMain_, fireButtonC_;
  SprintZone sprintZone_;
  engine::Ref<engine::RectTransform> autoRunIndicator_;
  std::vector<std::unique_ptr<ControlWidget>> widgets_;
  std::vector<ControlButton*> buttons_;
  std::map<int, std::unique_ptr<OperationButton>> slots_;
  std::vector<std::unique_ptr<ItemSlotBinding>> itemSlots_;
  WeaponSlotWidget weaponWidgets_[3];
  WeaponSlotController weaponSlotOne_, weaponSlotThree_, weaponSlotTwo_;
  int layoutId_ = 0;
  int zoneId_ = -1;
  /// The motion state the stance shows, read each frame: the view binds before the battle makes the agent,
  /// and a death's next round may bring another, so no one character's event is held.
  int stanceMotion_ = -1;
  battle::ContextEvent<>::HandlerType variantHandler_;
  battle::BattleContext* subscribed_ = nullptr;
  battle::ContextEvent<battle::PlayerActionReport>::HandlerType messageHandler_;
  battle::ContextEvent<ecs::PackedId, float>::HandlerType placedHandler_;
  battle::ContextEvent<ecs::PackedId>::HandlerType removedHandler_;
  battle::ContextEvent<>::HandlerType modeEnteredHandler_, modeLeftHandler_;
};

}  // namespace kestrel::ui
