/*
 * Drives the on-screen battle controls: it finds the widgets under the prefab, turns presses into
 * requests on the shared InputState, and redraws the widgets from the local agent's state.
 * OnBindControls has to run first, since it creates the widgets and handlers that the later
 * methods use. From then on OnUpdate calls Refresh, which follows the current agent, applies the
 * session's layout when its id changes, pushes stick and fire state, and then updates the visuals.
 * Press handlers mostly just record a flag or a request. OnDestroying undoes the subscriptions and
 * lets the widgets go.
 */
#include "ui/battle/BattleControlView.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/InputState.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "config/tables/loadout_tables.gen.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/ConfigTables.h"
#include "config/tables/MapRules.h"
#include "config/tables/SetupRules.h"
#include "config/tables/map_tables.gen.h"
#include "config/tables/setup_tables.gen.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/BattleSessionInfo.h"
#include "core/Log.h"
#include "core/TransformUtil.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "net/lobby/ConnectionHolder.h"
#include "settings/BattleSettings.h"
#include "ui/UIHelper.h"
#include "ui/ViewManager.h"
#include "ui/battle/Crosshairs.h"
#include "ui/panels/hints/HintCenter.h"
#include "world/RuntimeOptions.h"

namespace kestrel::ui {

namespace {
battle::InputState& Input() { return battle::InputState::GetInstance(); }

// A null transform gives a null rect, so results of a failed lookup can be passed straight in.
engine::Ref<engine::RectTransform> RectOf(const engine::Ref<engine::Transform>& t) {
  return t ? engine::RectTransform::Of(t->gameObject()) : nullptr;
}
// Skips a null rect, which lets callers show or hide prefab parts that may be absent without
// checking them first.
void ShowRect(const engine::Ref<engine::RectTransform>& rect, bool shown) {
  if (rect) UIHelper::SetShownByScale(rect->transform(), shown);
}
// Motion 0 stands for "no agent". It matches none of the posture cases tested below, so the
// buttons fall back to their plain behaviour.
int MotionOf(character::LocalCharacterAgent* agent) { return agent ? agent->GetMotionState() : 0; }
/// 255 (no player's index) without session info.
uint8_t LocalPlayerIndex() {
  const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  return info ? info->GetLocalPlayerIndex() : 255;
}
}  // namespace

BattleControlView::BattleControlView() { SetName(kPrefabName); }

// Maps the slot ids given out in BindSlots to their data; note that 9, not 8, is the main button.
// The pointer is borrowed from the view and is null for another id or before binding.
FireOperationData* BattleControlView::fireButton(int slotId) const {
  switch (slotId) {
    case 8: return fireButtonB_.get();
    case 9: return fireButtonMain_.get();
    case 10: return fireButtonC_.get();
    default: return nullptr;
  }
}

// ---- binding

engine::Ref<PointerEventListener> BattleControlView::GetSlotListener(const engine::Ref<engine::Transform>& root,
                                                                      const char* path) const {
  // Passes the touch pad's object along as the relay, so touchPad_ has to be looked up before any
  // listener is fetched through here.
  return PointerEventListener::GetByPath(root, path, touchPad_ ? touchPad_->gameObject() : nullptr);
}

// Fills a button that already exists as a member and lists its address in buttons_, which
// UpdateSlots walks. The button must therefore stay at that address as long as the list holds it.
// If the path has no listener, the button is still listed, with null listener, background and
// icon.
ControlButton& BattleControlView::CreateButton(ControlButton& button, const engine::Ref<engine::Transform>& root,
                                               const char* path, std::function<void()> callback) {
  engine::Ref<PointerEventListener> listener = GetSlotListener(root, path);
  button.Init(listener ? engine::RectTransform::Of(listener->gameObject()) : nullptr, std::move(callback));
  button.listener = listener;
  button.background = listener ? listener->GetComponent<engine::Image>() : nullptr;
  button.icon = listener ? TransformFinder::FindChildComponent<engine::Image>(listener->transform(), kIconName) : nullptr;
  buttons_.push_back(&button);
  return button;
}

template <class T>
T* BattleControlView::CreateWidget() {
  // widgets_ owns the object and the caller gets a borrowed pointer, valid until widgets_ is
  // cleared. The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
  auto widget = std::make_unique<T>();
  T* made = widget.get();
  widgets_.push_back(std::move(widget));
  return made;
}

// Looks up every part by path and leaves a null member where an optional part is missing, which is
// why later code tests nearly every widget. Without the controls root it stops early, with no
// crosshair, slots or variant subscription made.
void BattleControlView::OnBindControls() {
  localAgent_ = ControlAgent();
  engine::Ref<engine::Transform> view = GetTransform()->transform();
  engine::Ref<engine::Transform> root = view->Find(kControlsPath);
  // Found before any button is bound, because the bindings below hand this pad's object to their
  // listeners as the relay.
  if (engine::Ref<engine::Transform> area = view->Find(kTouchAreaPath)) touchPad_ = area->gameObject()->GetComponent<TouchPad>();
  if (!root) {
    Log::ErrorFormat("battle controls: no {0} below the view", kControlsPath);
    return;
  }
  const engine::Ref<engine::GameObject> relay = touchPad_ ? touchPad_->gameObject() : nullptr;
  BindControls(root);
  // Has to come after BindControls, which empties widgets_: created earlier, this widget would be
  // destroyed there and leanButtons_ would dangle.
  leanButtons_ = CreateWidget<LeanButtons>();
  leanButtons_->Bind(root, relay);
  BindJoystick(root);

  engine::Ref<engine::Transform> group = root->Find(kActionGroupPath);
  zoneLabel_ = TransformFinder::FindChildComponent<engine::Text>(root, kZonePath);
  if (engine::Ref<engine::Transform> jump = group ? group->Find(kJumpPath) : nullptr) {
    jumpListener_ = PointerEventListener::Get(jump->gameObject());
    jumpRect_ = RectOf(jump);
    if (engine::Ref<engine::Transform> label = jump->Find(kJumpLabelPath)) jumpLabel_ = label->gameObject()->GetComponent<LocalizedText>();
    // Starts hidden; UpdateActionButtons decides on each refresh whether it is shown.
    ShowRect(jumpRect_, false);
  }
  if (engine::Ref<engine::Transform> interact = group ? group->Find(kInteractPath) : nullptr) {
    interactListener_ = PointerEventListener::Get(interact->gameObject());
    interactRect_ = RectOf(interact);
    ShowRect(interactRect_, false);
  }
  if (group) {
    progressSlider_ = TransformFinder::FindChildComponent<engine::Slider>(group, kProgressSliderName);
    progressSliderRect_ = progressSlider_ ? engine::RectTransform::Of(progressSlider_->gameObject()) : nullptr;
    ShowRect(progressSliderRect_, false);
    progressText_ = TransformFinder::FindChildComponent<engine::Text>(group, kProgressTextName);
    progressTextRect_ = progressText_ ? engine::RectTransform::Of(progressText_->gameObject()) : nullptr;
    progressButton_ = TransformFinder::FindChildComponent<engine::Button>(group, kProgressButtonName);
    progressButtonRect_ = progressButton_ ? engine::RectTransform::Of(progressButton_->gameObject()) : nullptr;
  }

  if (engine::Ref<engine::Transform> stances = root->Find(kStancePath)) {
    stanceMap_ = stances->gameObject()->GetComponent<StateWidgetMap>();
    if (stanceMap_) {
      // Build runs before the map is read. Hiding every widget here lets RefreshStance hide just
      // the one it showed last.
      stanceMap_->Build();
      for (const auto& [key, widget] : stanceMap_->GetMap())
        if (widget) UIHelper::SetShownByScale(widget, false);
    }
  }

  if (engine::Ref<engine::Transform> bar = root->Find(kHealthBarPath)) {
    healthBar_ = std::make_unique<SegmentBar>(bar->gameObject());
    healthBar_->Init(6, true, true);
  }
  if (engine::Ref<engine::Transform> bar = root->Find(kArmourBarPath)) armourBar_ = std::make_unique<FillBar>(bar);
  BindWeaponSlots(root);

  engine::Ref<engine::Transform> crosshairParent = view->Find(kCrosshairPath);
  // Both the agent and the crosshair parent may be missing at this point. The view's own object
  // then serves as parent, and FollowLocalAgent supplies the aim component once an agent exists.
  crosshair_ = std::make_unique<PanelSwitcher>(GetAssets(), localAgent_ ? &localAgent_->GetAimComponent() : nullptr,
                                               crosshairParent ? crosshairParent->gameObject() : gameObject(),
                                               nullptr, &CrosshairPanel::Make);
  crosshair_->Preload({kCrosshairPanels[0], kCrosshairPanels[1]});

  BindSlots(root);
  if (engine::Ref<engine::Transform> marker = root->Find(kMarkerPath)) markerRect_ = RectOf(marker);
  markerImage_ = TransformFinder::FindChildComponent<engine::Image>(root, kMarkerImagePath);
  if (engine::Ref<engine::Transform> badge = root->Find(kBadgeAPath)) badgeA_ = std::make_unique<CountBadge>(badge->gameObject());
  if (engine::Ref<engine::Transform> badge = root->Find(kBadgeBPath)) badgeB_ = std::make_unique<CountBadge>(badge->gameObject());
  if (engine::Ref<engine::Transform> ring = root->Find(kCountdownPath)) countdown_.Bind(ring);
  BindEnergyBar();
  // Read at binding so that the first side press is filed under the right scheme, even before
  // UpdateFireButtons has run.
  fireSchemeOne_ = ControlOptions::FireScheme() == 1;
  BindFireArea(view);

  // Kept as a member because the same handler is added again to each later agent in
  // FollowLocalAgent and removed in OnDestroying.
  variantHandler_ = battle::ContextEvent<>::HandlerType([this] { RefreshStance(); });
  if (localAgent_) localAgent_->VariantChanged.Add(variantHandler_);
  // The event reports changes, so the stance already in force has to be drawn once by hand.
  RefreshStance();
}

void BattleControlView::BindControls(const engine::Ref<engine::Transform>& root) {
  // Both lists are emptied first, so binding again does not list a button twice or keep old
  // widgets. Pointers handed out by CreateWidget before this call are invalid after it.
  buttons_.clear();
  widgets_.clear();
  const engine::Ref<engine::GameObject> relay = touchPad_ ? touchPad_->gameObject() : nullptr;
  CreateButton(reloadButton_, root, kReloadPath, nullptr);
  CreateButton(crouchButton_, root, kCrouchPath, [this] { UpdateCrouchButton(); });
  CreateButton(proneButton_, root, kPronePath, [this] { UpdateProneButton(); });
  CreateButton(specialButton_, root, kSpecialPath, [this] { UpdateSpecialButton(); });
  // Hidden at first; UpdateSpecialButton shows it while the motion is one of the special postures.
  specialButton_.SetShown(false);
  aimButton_ = CreateWidget<AimButton>();
  aimButton_->Bind(root, relay);
  CreateButton(actionButton_, root, kActionPath, [this] { UpdateActionButton(); });
  CreateButton(panelButton_, root, kPanelPath, nullptr);
  autoRunButton_.Bind(root, relay);
  autoRunIndicator_ = RectOf(TransformFinder::FindChild(root, kAutoRunIndicatorPath));
  sprintZone_.Bind(RectOf(root));
  cooldownButton_.Init(root);
}

// Builds the stick's indicators in the order plain, run, low run, leaving out a marker the prefab
// lacks. If the stick itself is missing, joystick_ stays null and the input and indicator steps
// skip it.
void BattleControlView::BindJoystick(const engine::Ref<engine::Transform>& root) {
  engine::Ref<engine::Transform> stick = TransformFinder::FindChild(root, kJoystickName);
  joystick_ = stick ? stick->gameObject()->GetComponent<IndicatorJoystick>() : nullptr;
  if (!joystick_) {
    Log::ErrorFormat("battle controls: no {0}", kJoystickName);
    return;
  }
  joystickRect_ = RectOf(stick);
  joystickArea_ = RectOf(TransformFinder::FindChild(root, kJoystickAreaName));
  // AlignJoystickRect copies this parent's x to the stick, so the parent is kept rather than
  // looked up on each refresh.
  joystickAreaParent_ = joystickArea_ ? RectOf(joystickArea_->transform()->parent()) : nullptr;
  std::vector<std::shared_ptr<JoystickModeIndicator>> indicators{std::make_shared<PlainMoveIndicator>(joystick_.get())};
  if (engine::Ref<engine::Transform> run = root->Find(kRunMarkerPath))
    indicators.push_back(std::make_shared<RunZoneIndicator>(run->gameObject(), joystick_.get()));
  if (engine::Ref<engine::Transform> low = root->Find(kLowRunMarkerPath))
    indicators.push_back(std::make_shared<LowRunZoneIndicator>(low->gameObject(), joystick_.get()));
  joystick_->AddIndicators(indicators);
  // Captures the view itself, so the stick must not report a release after the view is gone.
  joystick_->onRelease = [this](engine::Vector2 p) { OnJoystickReleased(p.x, p.y); };
}

// Tries the finder first and then the plain path lookup. On failure it logs and adds no entry, so
// code that looks up a slot id must allow for its absence, as ApplyLayout does. Using an id again
// replaces the earlier button.
void BattleControlView::CreateSlot(const engine::Ref<engine::Transform>& root, const char* path, int slotId,
                                   std::shared_ptr<IOperationButtonData> data) {
  engine::Ref<engine::Transform> child = TransformFinder::FindChild(root, path);
  if (!child) child = root->Find(path);
  if (!child) {
    Log::ErrorFormat("battle controls: no slot {0} at {1}", slotId, path);
    return;
  }
  auto button = std::make_unique<OperationButton>();
  button->Bind(RectOf(child), std::move(data), touchPad_ ? touchPad_->gameObject() : nullptr);
  slots_[slotId] = std::move(button);
}

// The binding lives in itemSlots_ while its data is shared with the slot button. The refresh
// handler refers to the binding object itself; moving the unique_ptr into the list leaves that
// object where it is, so the handler stays valid.
std::shared_ptr<OperationSlotData> BattleControlView::CreateItemSlotBinding(int kind) {
  auto binding = std::make_unique<ItemSlotBinding>(kind);
  AddRefreshHandler(Handler<>::Bind<&ItemSlotBinding::Refresh>(*binding));
  std::shared_ptr<OperationSlotData> data = binding->data();
  itemSlots_.push_back(std::move(binding));
  return data;
}

// Creates the data, wires press and release, and stores it in the member for its slot: 8 is B, 9
// is main, any other id is C. The member is set even when CreateSlot finds no object, so
// UpdateFireButtons can still find all three.
FireOperationData* BattleControlView::CreateFireButton(const engine::Ref<engine::Transform>& root, const char* path,
                                                       int slotId, int operationId, std::function<void()> press,
                                                       std::function<void()> release) {
  auto data = std::make_shared<FireOperationData>(operationId);
  data->pressed.AddListener(std::move(press));
  data->released.AddListener(std::move(release));
  CreateSlot(root, path, slotId, data);
  std::shared_ptr<FireOperationData>& field = slotId == 8 ? fireButtonB_ : slotId == 9 ? fireButtonMain_ : fireButtonC_;
  field = data;
  return data.get();
}

void BattleControlView::BindSlots(const engine::Ref<engine::Transform>& root) {
  // Indexed by slot, giving the item kind: slot 1 takes kind 4, slot 2 kind 1 and slot 7 kind 9.
  // Changing the order moves items between buttons.
  static constexpr int kKinds[8] = {0, 4, 1, 2, 3, 6, 7, 9};
  for (int slot = 0; slot < 8; ++slot) {
    // Slots 2 to 4 have paths of their own, at indices 0 to 2; the others append their number to
    // the prefix, so slot 5 ends in "5".
    const std::string path = slot >= 2 && slot <= 4 ? kItemSlotPaths[slot - 2] : kSlotPrefix + std::to_string(slot);
    CreateSlot(root, path.c_str(), slot, CreateItemSlotBinding(kKinds[slot]));
  }
  // These operation ids are starting values; UpdateFireButtons sets them again from the fire
  // scheme and the held item.
  CreateFireButton(root, kFireMainPath, 9, 100, [this] { OnFirePressed(); }, [this] { OnFireReleased(); });
  CreateFireButton(root, kFireBPath, 8, 101, [this] { OnSidePressed(true); }, [this] { OnSideReleased(true); });
  CreateFireButton(root, kFireCPath, 10, 102, [this] { OnSidePressed(false); }, [this] { OnSideReleased(false); });
  // A finger on the main fire button also turns the camera.
  if (engine::Ref<engine::Transform> fire = TransformFinder::FindChild(root, kFireMainPath))
    PointerEventListener::Get(fire->gameObject(), touchPad_ ? touchPad_->gameObject() : nullptr);
}

// Most buttons act when the finger goes down, while jump and interact act when it lifts. The
// handlers read localAgent_ when they run, so they need no rewiring when a new agent replaces the
// old one.
void BattleControlView::OnAddListeners() {
  auto down = [](ControlButton& b, std::function<void()> f) {
    if (b.listener) b.listener->AddDownHandler([f](engine::PointerEventData&) { f(); });
  };
  down(reloadButton_, [this] { OnReloadPressed(); });
  down(crouchButton_, [this] { OnCrouchPressed(); });
  down(proneButton_, [this] { OnPronePressed(); });
  // Shares the prone handler: this button is shown just in the special postures, and there
  // OnPronePressed sends the special request instead of a prone or stand one.
  down(specialButton_, [this] { OnPronePressed(); });
  if (jumpListener_) jumpListener_->AddUpHandler([this](engine::PointerEventData&) { OnJumpReleased(); });
  if (interactListener_) interactListener_->AddUpHandler([this](engine::PointerEventData&) { OnInteractReleased(); });
  // The token is kept because OnDestroying needs it to remove this click listener.
  if (progressButton_) progressClickToken_ = progressButton_->onClick.AddListener([this] { OnReleaseActionPressed(); });
  if (panelButton_.listener) panelButton_.listener->AddClickHandler([this](engine::PointerEventData&) { OnModePanelPressed(); });
  // Adds to the handler already there; a plain assignment would drop it.
  weaponSlotOne_.SlotTapped = weaponSlotOne_.SlotTapped + Handler<>([this] {
    if (localAgent_) localAgent_->RequestPrimarySlot();
  });
  weaponSlotTwo_.SlotTapped = weaponSlotTwo_.SlotTapped + Handler<>([this] {
    if (localAgent_) localAgent_->RequestAlternateSlot();
  });
  SubscribeContext(true);
}

// Subscribing remembers which context was used and does nothing if one is already held or none is
// current. Unsubscribing compares that pointer with the current context before following it, as
// the old object may no longer exist.
void BattleControlView::SubscribeContext(bool on) {
  if (on) {
    battle::BattleContext* context = battle::ActiveBattle::GetContext();
    if (!context || subscribed_) return;
    subscribed_ = context;
    // The handlers are stored as members so that the very same objects can be handed to Remove
    // later.
    messageHandler_ = decltype(messageHandler_)([this](const battle::PlayerActionReport& m) { OnPlayerMessage(m); });
    placedHandler_ = decltype(placedHandler_)([this](const ecs::PackedId& id, const float& s) { StartCountdown(id, s); });
    removedHandler_ = decltype(removedHandler_)([this](const ecs::PackedId& id) { StopCountdown(id); });
    modeEnteredHandler_ = battle::ContextEvent<>::HandlerType([this] { OnModeEntered(); });
    modeLeftHandler_ = battle::ContextEvent<>::HandlerType([this] { OnModeLeft(); });
    context->PlayerActionReported.Add(messageHandler_);
    context->OwnObjectPlaced.Add(placedHandler_);
    context->OwnObjectRemoved.Add(removedHandler_);
    context->OverrideModeEntered.Add(modeEnteredHandler_);
    context->OverrideModeLeft.Add(modeLeftHandler_);
    return;
  }
  // The context may have gone with its battle; only the one subscribed to, while it is current, is touched.
  battle::BattleContext* context = subscribed_;
  // Cleared before the early return, so a later subscribe works even if the old context is gone.
  subscribed_ = nullptr;
  if (!context || context != battle::ActiveBattle::GetContext()) return;
  context->PlayerActionReported.Remove(messageHandler_);
  context->OwnObjectPlaced.Remove(placedHandler_);
  context->OwnObjectRemoved.Remove(removedHandler_);
  context->OverrideModeEntered.Remove(modeEnteredHandler_);
  context->OverrideModeLeft.Remove(modeLeftHandler_);
}

void BattleControlView::BindWeaponSlots(const engine::Ref<engine::Transform>& root) {
  const engine::Ref<engine::GameObject> relay = touchPad_ ? touchPad_->gameObject() : nullptr;
  // The widgets are bound before the slot controllers below receive pointers to them. Those
  // pointers refer to array elements of the view, so they last as long as it does.
  for (int i = 0; i < 3; ++i) weaponWidgets_[i].Bind(TransformFinder::FindChild(root, kWeaponSlotPaths[i]), relay);
  weaponSlotOne_.Init(&weaponWidgets_[0], localAgent_ ? localAgent_->GetPrimarySlotController() : nullptr, 1);
  weaponSlotTwo_.Init(&weaponWidgets_[1], localAgent_ ? localAgent_->GetAlternateSlotController() : nullptr, 2);
  // Starts without a controller; ApplyLayout gives it the current one when the mounted layout is
  // in force.
  weaponSlotThree_.Init(&weaponWidgets_[2], nullptr, std::nullopt);
}

// Searches from the view's transform rather than the controls root. Without the mode group the
// energy members stay null and the mode handlers skip showing it.
void BattleControlView::BindEnergyBar() {
  engine::Ref<engine::Transform> group = GetTransform()->transform()->Find(kModeGroupPath);
  if (!group) return;
  modeGroup_ = group->gameObject();
  if (engine::Ref<engine::Transform> energy = TransformFinder::FindChild(group, kEnergyPath)) {
    energyObject_ = energy->gameObject();
    energyRect_ = RectOf(energy);
  }
  energyFill_ = TransformFinder::FindChildComponent<engine::Image>(group, kEnergyFillPath);
}

void BattleControlView::BindFireArea(const engine::Ref<engine::Transform>& view) {
  // Set before the region check, so the fire button's rect is known even when the prefab has no
  // fire region.
  if (engine::Ref<engine::Transform> fire = TransformFinder::FindChild(view, kFireMainPath)) fireButtonRect_ = RectOf(fire);
  engine::Ref<PointerEventListener> region = GetSlotListener(view, kFireRegionPath);
  if (!region) return;
  // Double taps go to the aim toggle, while the drag tracker on the same region reports the press
  // position that can move the fire button.
  fireAreaTap_.Attach(region, nullptr, [] { return kFireTapWindow; });
  fireTapHandler_ = Handler<>([this] { OnFireAreaTapped(); });
  fireAreaTap_.AddDoubleTapped(fireTapHandler_);
  fireAreaDrag_.Bind(region);
  firePressHandler_ = Handler<float, float>([this](const float& x, const float& y) { OnFireAreaPressed(x, y); });
  fireAreaDrag_.AddPositionHandler(firePressHandler_);
}

// Undoes BindFireArea, removing each handler before letting go of the region. It relies on the
// stored handler members, which must not be reassigned in between.
void BattleControlView::ReleaseFireArea() {
  fireAreaTap_.RemoveDoubleTapped(fireTapHandler_);
  fireAreaTap_.Detach();
  fireAreaDrag_.RemovePositionHandler(firePressHandler_);
  fireAreaDrag_.Unbind();
}

// ---- lifecycle

void BattleControlView::FollowLocalAgent() {
  // A death tears the agent down (the view is hidden meanwhile) and the next round makes a new
  // one: the view never keeps one that is no longer the local agent.
  character::LocalCharacterAgent* agent = ControlAgent();
  // The usual case on each frame: the same agent is still in play. Returning here also keeps
  // variantHandler_ from being added to one agent twice.
  if (agent && agent == localAgent_.get()) return;
  // A gone agent's handle reads null: its buttons are unbound once, not on every frame after.
  if (!agent && !followingAgent_) return;
  // Remembers whether an agent was followed, because localAgent_ alone cannot tell "just lost"
  // from "never had one" once its handle reads null.
  followingAgent_ = agent != nullptr;
  localAgent_ = agent;
  if (localAgent_) localAgent_->VariantChanged.Add(variantHandler_);
  // The crosshair follows the aim state of the agent now in play.
  if (crosshair_) crosshair_->Listen(localAgent_ ? &localAgent_->GetAimComponent() : nullptr);
  // The operation buttons' sources were the old agent's.
  for (const auto& binding : itemSlots_) binding->Refresh();
}

// Brings the view up to date before its first frame. The agent is followed first because all the
// steps after it read localAgent_.
void BattleControlView::OnShow(const std::any&) {
  FollowLocalAgent();
  character::LocalCharacterAgent::SetSwitchingItem(nullptr);
  // crosshairEnabled_ goes false when OnMessage receives 1, and showing the view again respects
  // that.
  if (crosshair_ && crosshairEnabled_) crosshair_->SetOn(true);
  SetHealthMaximum();
  Refresh();
  const character::Character* c = localAgent_ ? localAgent_->GetCharacterRef() : nullptr;
  // Comes after Refresh on purpose: UpdateCrosshair may have switched the crosshair on there, and
  // ShowEnergyBar switches it off again.
  if (c && c->GetBodyOverride()) {
    ShowEnergyBar();
    return;
  }
  if (!c) return;
  // Clamped at 0 before the cast, since a negative value would wrap: -5 would become 4294967291.
  const uint32_t health = static_cast<uint32_t>(std::max(c->GetDisplayPair().First, 0));
  const uint32_t armour = static_cast<uint32_t>(std::max(c->GetDisplayPair().Second, 0));
  const uint32_t maximum = static_cast<uint32_t>(std::max(c->GetMaxHealth(), 0));
  if (healthBar_) healthBar_->SetValue(health, maximum, false);
  if (armourBar_) armourBar_->SetValue(armour, maximum);
}

void BattleControlView::OnUpdate() {
  // Touches are updated first so that PushInput, later in this frame, reads current positions and
  // not those of the frame before.
  if (touchPad_) touchPad_->UpdateTouches();
  if (refreshEvent_) refreshEvent_();
  Refresh();
  const character::Character* c = localAgent_ ? localAgent_->GetCharacterRef() : nullptr;
  // Has to follow Refresh, whose crosshair step would otherwise undo the hiding done here.
  if (c && c->GetBodyOverride()) ShowEnergyBar();
}

void BattleControlView::OnHide() {
  character::LocalCharacterAgent::SetSwitchingItem(nullptr);
  BaseView::OnHide();
  // Drops held fire flags, because a finger lifted while the view is hidden might not be reported;
  // a stale flag would be pushed as a held press at the next refresh.
  ResetFireState();
}

// Event sources are let go before the objects their handlers use. The variant handler in
// particular must be removed while localAgent_ is still set.
void BattleControlView::OnDestroying() {
  ReleaseFireArea();
  BaseView::OnDestroying();
  // An agent torn down since the last frame has taken its event with it.
  if (localAgent_ && localAgent_ == ControlAgent()) localAgent_->VariantChanged.Remove(variantHandler_);
  localAgent_ = nullptr;
  SubscribeContext(false);
  if (progressButton_ && progressClickToken_) progressButton_->onClick.RemoveListener(progressClickToken_);
  stanceMap_ = nullptr;
  // Each button is released before the map drops it, and widgets are likewise disposed of before
  // they are destroyed.
  for (auto& [id, button] : slots_) button->Release();
  slots_.clear();
  for (auto& widget : widgets_) widget->Dispose();
  widgets_.clear();
  // These two pointed into widgets_, which has just been emptied, so they are cleared to avoid
  // dangling.
  aimButton_ = nullptr;
  leanButtons_ = nullptr;
}

void BattleControlView::OnMessage(BaseView*, const ViewArgs& args) {
  if (args.empty()) {
    Log::Warning("battle controls: a message without data");
    return;
  }
  // The pointer form of any_cast gives null on a type mismatch instead of throwing. The stored
  // type must be exactly int: a bool true or a long 1 is ignored, and so is an int other than 1.
  const int* value = std::any_cast<int>(&args[0]);
  if (!value || *value != 1) return;
  crosshairEnabled_ = false;
  if (crosshair_) crosshair_->SetOn(false);
}

// ---- layout

void BattleControlView::ApplyLayout() {
  const config::ConfigTable34* table = config::ConfigTables::GetConfigTable34().get();
  const config::ConfigRow34* row = table ? table->GetRow(layoutId_) : nullptr;
  if (!row) {
    Log::ErrorFormat(kNoLayout, layoutId_);
    return;
  }
  const std::array<bool, 24> switches = config::LayoutSwitches(*row);
  // Callers use table column numbers, which start at 2: column 2 reads index 0 and column 25 reads
  // index 23, the last of the 24. A column outside 2 to 25 would read past the array.
  auto on = [&switches](int column) { return switches[static_cast<size_t>(column - 2)]; };
  reloadButton_.SetEnabled(on(2));
  if (aimButton_) aimButton_->SetEnabled(on(10));
  actionButton_.SetEnabled(on(16));
  crouchButton_.SetEnabled(on(12));
  proneButton_.SetEnabled(on(11));
  specialButton_.SetEnabled(on(11));
  panelButton_.SetEnabled(on(17));
  if (leanButtons_) leanButtons_->SetEnabled(on(19));
  SetJoystickEnabled(on(18));
  // The slots are activated before the third one's IsActive is consulted below.
  weaponSlotOne_.SetActive(on(13));
  weaponSlotTwo_.SetActive(on(14));
  weaponSlotThree_.SetActive(on(15));
  // The third slot shows a mounted controller's item (the mounted layout's controller).
  character::EquipmentController* current = localAgent_ ? localAgent_->GetCurrentController() : nullptr;
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  const bool mounted = current && session && session->GetControlLayoutId() == kMountedLayout;
  weaponSlotThree_.SetSlotController(weaponSlotThree_.IsActive() && mounted ? current : nullptr);
  auto slot = [this](int id, bool enabled) {
    if (auto it = slots_.find(id); it != slots_.end()) it->second->SetEnabled(enabled);
  };
  // Slots 0 to 4 have a column each, 4 to 8. The fire buttons share column 3 and slots 5 to 7
  // share column 9.
  for (int i = 0; i < 5; ++i) slot(i, on(4 + i));
  for (int id : {8, 9, 10}) slot(id, on(3));
  for (int id : {5, 6, 7}) slot(id, on(9));
  autoRunButton_.SetEnabled(on(23));
  cooldownButton_.SetShown(on(21));
  if (stanceMap_) {
    const float s = on(24) ? 1.0f : 0.0f;
    stanceMap_->transform()->SetLocalScale({s, s, s});
  }
  if (zoneLabel_) UIHelper::SetShownByScale(zoneLabel_->transform(), on(25));
}

// Calls SetEnabled just on a real change, while the surrounding area is shown or hidden each time,
// even when there is no stick.
void BattleControlView::SetJoystickEnabled(bool on) {
  if (joystick_ && joystick_->enabled() != on) joystick_->SetEnabled(on);
  ShowRect(joystickArea_, on);
}

// ---- refresh

void BattleControlView::Refresh() {
  // The view may open before the battle has made the local agent, and the agent gives its items their
  // controllers on its first frame: both are taken as they come.
  FollowLocalAgent();
  // The variant event does not cover motion here, so motion is compared on each refresh and the
  // stance redrawn when it differs.
  if (MotionOf(localAgent_.get()) != stanceMotion_) RefreshStance();
  weaponSlotOne_.SetSlotController(localAgent_ ? localAgent_->GetPrimarySlotController() : nullptr);
  weaponSlotTwo_.SetSlotController(localAgent_ ? localAgent_->GetAlternateSlotController() : nullptr);
  // Runs before the slot ticks so that a new layout's switches are in place when the buttons tick.
  UpdateSlots();
  const bool throttled = world::RuntimeOptions::Level() > 1;
  bool tick = true;
  if (throttled) {
    // The test reads the counter before lowering it, so slots tick once every interval plus one
    // refreshes. With an interval of 2, the counter reads 2, then 1, then 0, and the third refresh
    // ticks. The rest of Refresh is not throttled.
    tick = refreshCountdown_-- <= 0;
    if (tick) refreshCountdown_ = refreshInterval_;
  }
  if (tick)
    for (auto& [id, button] : slots_) button->Tick();
  // Called here and not in OnUpdate, so it also runs when OnShow refreshes. Calling it from
  // OnUpdate as well would run it twice a frame.
  BaseView::OnUpdate();
  PushInput();
  PushFireInput();
  AlignJoystickRect();
  UpdateMarkerVisibility();
  UpdateWeaponSlotHighlight();
  UpdateActionButtons();
  UpdateCrosshair();
  UpdateBadges();
  countdown_.Update(engine::Time::deltaTime());
  UpdateFireButtons();
}

// The missing share of energy, from 0 (full) to 1 (empty): 30 of 100 gives 0.7. With no character
// or no positive maximum the answer is 1, which also avoids dividing by zero.
float BattleControlView::GetEnergyShortfall() const {
  const character::Character* c = localAgent_ ? localAgent_->GetCharacterRef() : nullptr;
  if (!c || c->GetEnergyMaximum() <= 0) return 1.0f;
  return std::clamp(1.0f - static_cast<float>(c->GetEnergy()) / static_cast<float>(c->GetEnergyMaximum()), 0.0f, 1.0f);
}

// Repeats two steps of Refresh on their own, without pushing input or ticking the slots.
void BattleControlView::RefreshWeaponWidgets() {
  UpdateMarkerVisibility();
  UpdateWeaponSlotHighlight();
}

// Chooses which slot is lit and then updates all three. The choice is a static shared by the slot
// controllers, so it has to be written before the first Update.
void BattleControlView::UpdateWeaponSlotHighlight() {
  if (weaponSlotOne_.IsActive()) {
    const character::Character* c = localAgent_ ? localAgent_->GetCharacterRef() : nullptr;
    int b = c ? c->GetBodyMode() : 1;
    character::EquipmentController* hand = localAgent_ ? localAgent_->GetHandController() : nullptr;
    // While the hands switch to another item than the controller's own and it cannot be used, the other slot is lit.
    if (hand && hand->GetItem().GetEffectiveItem() != &hand->GetItem() && !hand->CanUseNow()) b = b == 1 ? 2 : 1;
    // With body mode 1 and an unusable item in the switching hands, 2 is stored; with mode 2 it
    // would be 1. While slot one is inactive this is skipped and the earlier choice stands.
    WeaponSlotController::highlightedSlot = b;
  }
  weaponSlotOne_.Update();
  weaponSlotTwo_.Update();
  weaponSlotThree_.Update();
}

// Badge A shows one thing at a time, by priority: counter A, then counter B, then the buff. With
// no agent the badges are left as they were.
void BattleControlView::UpdateBadges() {
  if (!localAgent_) return;
  static constexpr engine::Color kRed{1, 0, 0, 1};
  static constexpr engine::Color kBlue{0, 0, 1, 1};
  static constexpr engine::Color kGrey{0.5f, 0.5f, 0.5f, 1};
  if (badgeA_) {
    const character::Character* c = localAgent_->GetCharacterRef();
    // With counter A at 2 and counter B at 5 the badge reads a red 2; the blue 5 appears once A is
    // down to 0.
    if (localAgent_->GetCounterA() > 0) {
      badgeA_->SetColor(kRed);
      badgeA_->SetCount(localAgent_->GetCounterA(), false);
      badgeA_->SetFill(localAgent_->GetCounterProgressA());
    } else if (localAgent_->GetCounterB() > 0) {
      badgeA_->SetColor(kBlue);
      badgeA_->SetCount(localAgent_->GetCounterB(), false);
      badgeA_->SetFill(localAgent_->GetCounterProgressB());
    } else if (c && c->HasBuffTag1()) {
      badgeA_->SetColor(kGrey);
      badgeA_->SetCount(1, false);
      badgeA_->SetFill(1);
    } else {
      badgeA_->SetCount(0, false);
    }
  }
  if (badgeB_) {
    if (localAgent_->GetCounterC() > 0) {
      badgeB_->SetColor(kRed);
      badgeB_->SetCount(localAgent_->GetCounterC(), true);
      badgeB_->SetFill(localAgent_->GetCounterProgressC());
    } else {
      badgeB_->SetCount(0, false);
    }
  }
}

// Pair.First feeds the health bar and Pair.Second the armour bar. Both are measured against
// maximum health, so 50 armour with a maximum of 200 fills a quarter.
void BattleControlView::UpdateHealthBars() {
  const character::Character* c = localAgent_ ? localAgent_->GetCharacterRef() : nullptr;
  if (!c) return;
  const character::IdPair pair = c->GetDisplayPair();
  const uint32_t maximum = static_cast<uint32_t>(std::max(c->GetMaxHealth(), 0));
  if (healthBar_) healthBar_->SetValue(static_cast<uint32_t>(std::max(pair.First, 0)), maximum, true);
  if (!armourBar_) return;
  // Any value but 0 keeps the bar on; a negative one is drawn as 0.
  if (pair.Second != 0) {
    armourBar_->SetValue(static_cast<uint32_t>(std::max(pair.Second, 0)), maximum);
    armourBar_->SetShown(true);
  } else {
    armourBar_->SetShown(false);
  }
}

void BattleControlView::SetHealthMaximum() {
  const character::Character* c = localAgent_ ? localAgent_->GetCharacterRef() : nullptr;
  if (c && healthBar_) healthBar_->CheckColour(static_cast<uint32_t>(std::max(c->GetMaxHealth(), 0)));
}

// While the agent is blocked this hides the bar and leaves the crosshair alone. Otherwise it fills
// the bar by the energy share, 40 of 80 giving 0.5, and turns the crosshair off. A maximum of 0
// leaves the last fill in place.
void BattleControlView::ShowEnergyBar() {
  const character::Character* c = localAgent_ ? localAgent_->GetCharacterRef() : nullptr;
  if (!c) return;
  if (localAgent_->IsBlocked()) {
    ShowRect(energyRect_, false);
    return;
  }
  if (energyFill_ && c->GetEnergyMaximum() > 0)
    energyFill_->SetFillAmount(static_cast<float>(c->GetEnergy()) / static_cast<float>(c->GetEnergyMaximum()));
  if (crosshair_) crosshair_->SetOn(false);
}

// Called in the middle of Refresh through UpdateActionButtons, so the remaining refresh steps
// still run after the hide call.
void BattleControlView::CheckContextState() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // The controls step aside while the context's state is 1.
  if (context && context->GetStateValue() == 1) ViewManager::GetInstance().Hide<BattleControlView>();
}

// The caller owns the returned button. It is not entered in slots_, so layout switches, refresh
// ticks and the cleanup in OnDestroying do not reach it. Null comes back if the prefab or parent
// is missing, and nothing is instantiated then.
std::unique_ptr<OperationButton> BattleControlView::AddSecondarySkillButton(const engine::Ref<engine::Transform>& parent,
                                                                            std::shared_ptr<IOperationButtonData> data) {
  engine::Ref<engine::GameObject> prefab = GetAssets().Load<engine::GameObject>(kSecondarySkillPrefab);
  if (!prefab || !parent) {
    Log::ErrorFormat("battle controls: no secondary skill button {0}", kSecondarySkillPrefab);
    return nullptr;
  }
  engine::Ref<engine::GameObject> object = engine::Object::Instantiate(prefab);
  object->transform()->SetParent(parent, false);
  engine::Ref<engine::RectTransform> rect = engine::RectTransform::Of(object);
  rect->SetAnchoredPosition(settings::BattleSettings::GetInstance().SkillButtonSettings.SecondaryOffset);
  auto button = std::make_unique<OperationButton>();
  button->Bind(rect, std::move(data), touchPad_ ? touchPad_->gameObject() : nullptr);
  return button;
}

void BattleControlView::StartCountdown(ecs::PackedId id, float seconds) {
  // StopCountdown converts the id in the same way; both must stay alike, or a removed object's key
  // would not match the one started.
  countdown_.Start(static_cast<uint64_t>(id.ToInt64()), seconds);
}

void BattleControlView::StopCountdown(ecs::PackedId id) { countdown_.Stop(static_cast<uint64_t>(id.ToInt64())); }

void BattleControlView::UpdateMarkerVisibility() {
  const character::Character* c = localAgent_ ? localAgent_->GetCharacterRef() : nullptr;
  // Shown just when there is a character and the attribute reads exactly 0; having no agent hides
  // the marker.
  ShowRect(markerRect_, c && c->GetAttribute(15, 1) == 0);
}

void BattleControlView::UpdateSlots() {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  // Without a session the layout id counts as 0.
  const int id = session ? session->GetControlLayoutId() : 0;
  if (id != layoutId_) {
    // Stored before applying, because ApplyLayout reads it, and so that a layout without a table
    // row is logged once and not on every refresh.
    layoutId_ = id;
    ApplyLayout();
  }
  for (ControlButton* button : buttons_) button->Update();
  autoRunButton_.Update();
  ShowRect(autoRunIndicator_, Input().AutoMoveLock != 0);
  if (joystick_) sprintZone_.Update(*joystick_);
  cooldownButton_.Refresh();
  for (auto& widget : widgets_) widget->Tick();
  UpdateZone();
}

void BattleControlView::UpdateZone() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context || context->GetZoneId() == zoneId_) return;
  const config::ConfigTable53* table = config::ConfigTables::GetConfigTable53().get();
  // The old row must be fetched before zoneId_ is overwritten, since the area event compares both
  // rows.
  const config::ConfigRow53* old = table ? table->GetRow(zoneId_) : nullptr;
  zoneId_ = context->GetZoneId();
  const config::ConfigRow53* row = table ? table->GetRow(zoneId_) : nullptr;
  // The new id is already stored, so a zone without a row is not looked up again on every refresh;
  // the label keeps its previous text.
  if (!row) return;
  if (zoneLabel_) LocalizedTextUtil::SetTextId(zoneLabel_, row->GetNameTextId());
  // With no row for the earlier zone there is nothing to compare: the label changes, but no event
  // goes out.
  if (!old) return;
  if (const std::optional<bool> entered = config::AreaTagEvent(old, row))
    EventMessenger::Broadcast<bool>(EventIds::At(config::kAreaTagEventIndex), *entered);
}

// Copies stick and touch pad state into the shared input. A missing stick or pad leaves its fields
// as they were.
void BattleControlView::PushInput() {
  battle::InputState& in = Input();
  if (joystick_) {
    // Touching the stick ends auto-run. The indicator was drawn earlier in this refresh, so it
    // follows on the next one.
    if (joystick_->IsPressed()) in.AutoMoveLock = 0;
    in.Move = joystick_->Direction();
    in.MoveMode = joystick_->GetMoveMode();
  }
  if (touchPad_) {
    in.TouchPosition = touchPad_->GetLatestPosition();
    in.TouchDelta = touchPad_->GetMaxDelta();
    in.DragStarted = touchPad_->DragStarted();
  }
  // Kept last, so that this frame's touch values are already stored.
  in.SampleTouch();
}

void BattleControlView::PushFireInput() {
  // The side pair is the first fire control in scheme one and the held third in scheme zero; the main
  // button is the second. The keys of the editor reading are or-ed in after, in the agent's update.
  battle::InputState& in = Input();
  // Each pair is joined with "or", so with fingers on both side buttons, lifting one keeps the
  // request up. Assigning the result on every refresh is also what clears it after the last
  // release.
  in.Requests[battle::InputState::kFireA] = sideOneA_ || sideOneB_;
  in.Requests[battle::InputState::kFireHeld] = sideZeroA_ || sideZeroB_;
  in.Requests[battle::InputState::kFireB] = firePressed_;
}

// Files the press under the current scheme's flag, one for each side button, as a single shared
// flag would drop when either finger lifted.
void BattleControlView::OnSidePressed(bool first) {
  if (fireSchemeOne_)
    (first ? sideOneA_ : sideOneB_) = true;
  else
    (first ? sideZeroA_ : sideZeroB_) = true;
}

void BattleControlView::OnSideReleased(bool first) {
  if (fireSchemeOne_)
    (first ? sideOneA_ : sideOneB_) = false;
  else
    (first ? sideZeroA_ : sideZeroB_) = false;
}

// Clears both schemes' flags, whichever is active, and sets the button data to released so that
// neither keeps a press.
void BattleControlView::ResetFireState() {
  firePressed_ = sideOneA_ = sideOneB_ = sideZeroA_ = sideZeroB_ = false;
  for (FireOperationData* data : {fireButtonB_.get(), fireButtonMain_.get(), fireButtonC_.get()})
    if (data) data->SetState(FireOperationData::kReleased);
}

// Sets the operations from the scheme on each refresh, so a changed option or held item takes
// effect without binding again. Scheme one uses 100, 101 and 102 or 105; otherwise they are 103,
// 104 and 105.
void BattleControlView::UpdateFireButtons() {
  fireSchemeOne_ = ControlOptions::FireScheme() == 1;
  if (!fireButtonMain_ || !fireButtonB_ || !fireButtonC_) return;
  if (fireSchemeOne_) {
    fireButtonMain_->SetOperation(100);
    fireButtonB_->SetOperation(101);
    // Fire button C takes the held item's second operation when its row says so.
    character::EquipmentController* current = localAgent_ ? localAgent_->GetCurrentController() : nullptr;
    const config::EquipmentRow* row = current ? current->GetItem().GetConfig() : nullptr;
    fireButtonC_->SetOperation(row && row->GetColumn44() == 1 ? 105 : 102);
  } else {
    fireButtonMain_->SetOperation(103);
    fireButtonB_->SetOperation(104);
    fireButtonC_->SetOperation(105);
  }
}

// Hides the stick in layout mode 2 and otherwise keeps it level with its area horizontally. With
// the parent at x 120 and the stick at (100, 40), the stick moves to (120, 40).
void BattleControlView::AlignJoystickRect() {
  if (!joystickRect_) return;
  ShowRect(joystickRect_, ControlOptions::LayoutMode() != 2);
  if (!joystickAreaParent_) return;
  const float x = joystickAreaParent_->anchoredPosition().x;
  const engine::Vector2 own = joystickRect_->anchoredPosition();
  if (x != own.x) joystickRect_->SetAnchoredPosition({x, own.y});
}

void BattleControlView::UpdateActionButtons() {
  character::LocalCharacterAgent* agent = localAgent_.get();
  bool jump = false;
  // Vaulting is tested before climbing, in the same order as OnJumpReleased, so the label names
  // what the release will request.
  if (agent && agent->CanVault()) {
    jump = true;
    if (jumpLabel_) jumpLabel_->SetTextId(kJumpVaultText);
  } else if (agent && agent->CanClimb()) {
    jump = true;
    if (jumpLabel_) jumpLabel_->SetTextId(kJumpClimbText);
  }
  ShowRect(jumpRect_, jump);
  // Jump takes precedence: the interact button appears only when neither vault nor climb is on
  // offer.
  ShowRect(interactRect_, !jump && agent && agent->HasInteraction());
  if (agent && agent->IsProgressActive()) {
    ShowRect(progressSliderRect_, true);
    if (progressSlider_) progressSlider_->SetValue(agent->GetProgress());
    ShowRect(progressTextRect_, true);
    if (progressText_) progressText_->SetText(agent->GetProgressText());
    ShowRect(progressButtonRect_, true);
  } else {
    ShowRect(progressSliderRect_, false);
    ShowRect(progressTextRect_, false);
    ShowRect(progressButtonRect_, false);
  }
  SelectJoystickIndicator();
  UpdateHealthBars();
  CheckContextState();
}

void BattleControlView::SelectJoystickIndicator() {
  if (!joystick_) return;
  const int m = MotionOf(localAgent_.get());
  const bool aiming = localAgent_ && localAgent_->IsAiming();
  int kind = 1;
  // Checked first, so aiming overrides running: motion 2 gives kind 2, but kind 3 while aiming.
  // Motion 1 gives 2 if the agent can sprint and 1 otherwise.
  if (m == 3 || m == 4 || aiming)
    kind = 3;
  else if (m == 2 || (m == 1 && localAgent_ && localAgent_->CanSprint()))
    kind = 2;
  joystick_->SetIndicator(kind);
}

float BattleControlView::CrosshairSize(float degrees, float height) {
  return height * 0.5f / 0.57735026f * std::tan(degrees * 0.017453292f);
}

void BattleControlView::UpdateCrosshair() {
  if (!crosshair_) return;
  // Checked on every refresh, so the crosshair also goes off when the agent is lost or OnMessage
  // has disabled it.
  if (localAgent_ && localAgent_->ShowsCrosshair() && crosshairEnabled_) {
    crosshair_->SetSize(CrosshairSize(localAgent_->GetSpreadAngle(), static_cast<float>(engine::Screen::height())));
    crosshair_->SetOn(true);
    crosshair_->Redraw();
  } else {
    crosshair_->SetOn(false);
  }
}

void BattleControlView::RefreshStance() {
  // Hides the last icon first, so no old stance stays lit when the new motion and variant have no
  // widget.
  if (stanceIcon_) UIHelper::SetShownByScale(stanceIcon_, false);
  stanceIcon_ = nullptr;
  // Recorded even when there is no map. Refresh compares against it, and a value left behind would
  // bring it back here on every frame.
  stanceMotion_ = MotionOf(localAgent_.get());
  if (!stanceMap_) return;
  const int variant = localAgent_ ? localAgent_->GetVariant() : 0;
  if (engine::Ref<engine::Transform> widget = stanceMap_->Find(stanceMotion_, variant)) {
    UIHelper::SetShownByScale(widget, true);
    stanceIcon_ = widget;
  }
}

// ---- handlers

void BattleControlView::OnReloadPressed() { Input().ReloadRequest = true; }

// A special action claims the press first. Otherwise motion 3 asks to stand and any other motion
// asks to crouch.
void BattleControlView::OnCrouchPressed() {
  character::LocalCharacterAgent* agent = localAgent_.get();
  if (agent && agent->IsInSpecialAction()) {
    Input().SpecialRequest = true;
    return;
  }
  const int m = MotionOf(agent);
  (m == 3 ? Input().StandRequest : Input().CrouchRequest) = true;
  // The stand request has already been made whether or not standing is blocked; the block holds
  // back just the notice.
  if (m == 3 && agent && !agent->IsStandUpBlocked()) agent->PostPostureNotice();
}

// The prone and crouch buttons hide for these motions while the special button shows, so a value
// added here changes all three as well as OnPronePressed.
bool BattleControlView::IsSpecialPosture(int m) {
  switch (m) {
    case 18: case 19: case 20: case 21: case 27: case 28: case 29: case 30: return true;
    default: return false;
  }
}

void BattleControlView::OnPronePressed() {
  const int m = MotionOf(localAgent_.get());
  if (IsSpecialPosture(m)) {
    Input().SpecialRequest = true;
    return;
  }
  // The first group goes down to prone and the second gets up. A motion in neither, such as 0
  // without an agent, makes the press do nothing.
  switch (m) {
    case 1: case 2: case 3: case 22: case 23: case 31: case 32: Input().ProneRequest = true; break;
    case 4: case 5: case 24: case 25: case 33: case 34: case 35: case 36: Input().StandRequest = true; break;
    default: break;
  }
}

// Checks the agent again at release. If vault and climb have both become impossible since the
// finger went down, no request is made.
void BattleControlView::OnJumpReleased() {
  if (!localAgent_) return;
  if (localAgent_->CanVault())
    Input().JumpRelease = true;
  else if (localAgent_->CanClimb())
    Input().JumpPress = true;
}

void BattleControlView::OnInteractReleased() { Input().InteractRequest = true; }

// Decides from the agent's own aiming state, not a remembered toggle, so it cannot drift from what
// the agent does. Without an agent it asks for aim on.
void BattleControlView::ToggleAim() {
  if (localAgent_ && localAgent_->IsAiming())
    Input().AimOffRequest = true;
  else
    Input().AimOnRequest = true;
}

void BattleControlView::OnJoystickReleased(float x, float y) { sprintZone_.OnStickReleased(x, y); }

void BattleControlView::OnReleaseActionPressed() { Input().ReleaseRequest = true; }

void BattleControlView::OnFireAreaTapped() {
  if (ControlOptions::TapToAim()) ToggleAim();
}

// In layout mode 1 the fire button jumps to where the finger lands.
void BattleControlView::OnFireAreaPressed(float x, float y) {
  if (ControlOptions::LayoutMode() != 1 || !fireButtonRect_) return;
  engine::Ref<engine::RectTransform> parent = RectOf(fireButtonRect_->transform()->parent());
  if (!parent) return;
  engine::Vector2 local;
  // Converted into the parent's space because SetLocalPosition is relative to the parent; raw
  // screen coordinates would put the button elsewhere.
  engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, {x, y}, &local);
  fireButtonRect_->transform()->SetLocalPosition({local.x, local.y, 0});
}

// Closes the side's panel if it is open, otherwise sends the command for that side. Presses are
// ignored while an item switch is under way.
void BattleControlView::OnModePanelPressed() {
  if (character::LocalCharacterAgent::GetSwitchingItem()) return;
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return;
  const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  const int side = info ? info->GetSide() : 0;
  battle::IModePanel* panel = side == 1 ? context->GetObjectA() : side == 2 ? context->GetObjectB() : nullptr;
  // Without session info the side is 0, so the press ends here and no command is sent.
  if (side != 1 && side != 2) return;
  if (panel && panel->IsOpen()) {
    panel->Close();
    return;
  }
  battle::ContextCommand command;
  command.kind = 2;
  // Side 1 pairs object A with command 3, and side 2 pairs object B with command 4; the two
  // choices must stay matched.
  command.command = side == 1 ? 3 : 4;
  command.value = -1.0f;
  context->Dispatch(command);
}

// The group's state is tested before it is switched on below. In the other order the group could
// already count as active, and the screen effect would not start.
void BattleControlView::OnModeEntered() {
  // The override body's screen effect comes up with the mode; once it is on, the energy bar shows.
  if (modeGroup_ && !modeGroup_->activeInHierarchy())
    if (battle::BattleManager* manager = battle::BattleManager::GetInstance())
      manager->SetScreenEffect(true, [this] { ShowEnergyBar(); });
  // A press held as the mode begins is dropped, so firing takes a new press.
  ResetFireState();
  if (modeGroup_) modeGroup_->SetActive(true);
}

void BattleControlView::OnModeLeft() {
  if (modeGroup_) modeGroup_->SetActive(false);
  if (battle::BattleManager* manager = battle::BattleManager::GetInstance()) manager->SetScreenEffect(false, nullptr);
}

// Lets through reports that name the local player in either role and carry flag 0. ShowWaitHint
// then narrows this to the first player.
void BattleControlView::OnPlayerMessage(const battle::PlayerActionReport& message) {
  const uint8_t p = LocalPlayerIndex();
  if (p != message.firstPlayer && p != message.secondPlayer) return;
  if (message.flag != 0) return;
  ShowWaitHint(message);
}

void BattleControlView::ShowWaitHint(const battle::PlayerActionReport& message) {
  if (LocalPlayerIndex() != message.firstPlayer) return;
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (context && context->GetStateValue() != 0) return;
  if (message.extra != 0) return;
  // Milliseconds to seconds, times the count, rounded down: 2500 ms with a count of 3 gives 7.5,
  // shown as 7.
  const double x = static_cast<double>(message.timeMs) / 1000.0 * message.count;
  const float n = static_cast<float>(std::floor(x));
  HintCenter::ShowDynamic(kWaitHint, std::nullopt, n, n);
}

// ---- button callbacks

void BattleControlView::UpdateActionButton() {
  if (localAgent_ && localAgent_->HeldItemCanStartAction()) {
    const bool pressed = actionButton_.listener && actionButton_.listener->IsPressed();
    if (pressed) Input().ActionRequest = true;
    actionButton_.Colour(pressed ? ButtonRole::Highlight : ButtonRole::Normal);
  } else {
    actionButton_.Colour(ButtonRole::Disabled);
  }
}

void BattleControlView::UpdateProneButton() {
  const int m = MotionOf(localAgent_.get());
  if (IsSpecialPosture(m)) {
    proneButton_.SetShown(false);
    return;
  }
  proneButton_.SetShown(true);
  // Highlighted while the motion is 4, 5, 35 or 36. An agent that cannot go prone changes the
  // colour alone; the listener stays enabled, unlike that of the crouch button.
  if (localAgent_ && localAgent_->CanProne())
    proneButton_.Colour(m == 4 || m == 5 || m == 35 || m == 36 ? ButtonRole::Highlight : ButtonRole::Normal);
  else
    proneButton_.Colour(ButtonRole::Disabled);
}

void BattleControlView::UpdateCrouchButton() {
  const int m = MotionOf(localAgent_.get());
  if (IsSpecialPosture(m)) {
    crouchButton_.SetShown(false);
    return;
  }
  crouchButton_.SetShown(true);
  const bool can = localAgent_ && localAgent_->CanCrouch();
  // Here the listener itself is switched off while crouching is impossible. The comparison skips
  // the call when the state is already right.
  if (crouchButton_.listener && crouchButton_.listener->enabled() != can) crouchButton_.listener->SetEnabled(can);
  if (can)
    crouchButton_.Colour(m == 3 || m == 22 || m == 32 ? ButtonRole::Highlight : ButtonRole::Normal);
  else
    crouchButton_.Colour(ButtonRole::Disabled);
}

// Visibility follows the posture, while the icon's colour tells whether the special action is
// running. The palette is read on each call, so changed colours show up at the next update.
void BattleControlView::UpdateSpecialButton() {
  const int m = MotionOf(localAgent_.get());
  specialButton_.SetShown(IsSpecialPosture(m));
  const settings::HudSlotColors& c = GetPalette();
  if (specialButton_.icon)
    specialButton_.icon->SetColor(localAgent_ && localAgent_->IsInSpecialAction() ? c.switchableForeground
                                                                                  : c.unavailableForeground);
}

}  // namespace kestrel::ui
