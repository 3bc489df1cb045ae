#include "bot/BattleView.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/ObjectOwner.h"
#include "engine/KindOf.h"
#include "engine/ui/Graphic.h"
#include "battle/SceneSwitches.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/core/Character.h"
#include "character/core/EquipmentController.h"
#include "character/items/BarricadeController.h"
#include "character/items/ExtraWeaponController.h"
#include "character/items/ItemActionController.h"
#include "character/items/DeployableToolController.h"
#include "character/items/ThrownChargeController.h"
#include "character/items/PrimedThrowableController.h"
#include "character/items/QuickUseItemController.h"
#include "character/items/DualSightRifleController.h"
#include "character/movement/MovementState.h"
#include "character/core/WeaponItem.h"
#include "character/operations/OperationButtons.h"
#include "character/items/PlantedChargeController.h"
#include "character/weapons/OperateController.h"
#include "character/weapons/WeaponVariants.h"
#include "world/queries/PrefabCaches.h"
#include "character/items/WallReinforcementController.h"
#include "character/items/PlaceableDeviceController.h"
#include "character/items/ScoutDroneController.h"
#include "character/items/ShieldController.h"
#include "character/items/WireObstacleController.h"
#include "character/items/SupplyPackController.h"
#include "character/items/InterceptorController.h"
#include "character/items/ReviveController.h"
#include "character/items/SurfaceDeviceController.h"
#include "character/items/TargetDeviceController.h"
#include "character/items/TwoSidedDeviceController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/items/ThrownDeviceController.h"
#include "character/weapons/WeaponController.h"
#include "character/weapons/MeleeController.h"
#include "character/core/WeaponItem.h"
#include "character/items/ThrownProjectileControllers.h"
#include "character/items/ThrownObjectInterfaces.h"
#include "config/ConfigTables.h"
#include "core/PackedIdUtil.h"
#include "config/tables/operation_tables.gen.h"
#include "character/operations/AgentOperation.h"
#include "character/operations/PanelOperation.h"
#include "character/operations/MountPointOperation.h"
#include "character/items/ItemModeController.h"
#include "character/items/MountedObject.h"
#include "character/items/SceneToolItems.h"
#include "character/operations/OperationTargetArbiter.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"

namespace kestrel::bot {

namespace {

/// Where the control view lays out the agent's operation kinds: its screen slot of each kind ("Slot<n>").
constexpr int kScreenSlotOfKind[] = {0, 2, 3, 4, 1};
constexpr const char* kControlView = "BattleControlView";
constexpr const char* kMapView = "BattleMapView";
constexpr const char* kMapRect = "Frame/Panel/Map";
// The heads-up markers over the battle's marked objects, and the mark a marker shows while its route does.
// The panel a dead player watches its mates through, and its buttons to the next and the previous one.
constexpr const char* kSpectatePanel = "SpectatePanelView";
constexpr const char* kSpectateNext = "Next";
constexpr const char* kSpectatePrevious = "Previous";
constexpr const char* kMarkerView = "ObjectMarkerView";
constexpr const char* kMarkerList = "Markers";
constexpr const char* kMarkerRouteMark = "Route";
constexpr const char* kMapClose = "Content/Close";
/// The full map's row of floor buttons and a button's label.
constexpr const char* kMapFloorButtons = "Content/Buttons";
constexpr const char* kMapFloorLabel = "Label";
/// The quick message button of the control view (under its controls).
constexpr const char* kQuickMessageButton = "QuickMessageButton";
/// The control view's action button: held, it is the held item's quick action.
constexpr const char* kActionButton = "ActionButton";
/// The control view's crouch and prone buttons: pressed while crouched or lying, they stand the character up.
constexpr const char* kCrouchButton = "CrouchButton";
constexpr const char* kProneButton = "ProneButton";
/// The control view's reload button.
constexpr const char* kReloadButton = "ReloadButton";
constexpr const char* kFireButton = "FireMain";
constexpr const char* kPanelButton = "PanelButton";
constexpr const char* kProgressButton = "ProgressButton";
constexpr const char* kMarkGroup = "Mark";
constexpr const char* kMarkButton = "Button";
constexpr const char* kSideFireButton = "FireB";
/// The control view's jump, interact and aim buttons.
constexpr const char* kJumpButton = "JumpButton";
constexpr const char* kInteractButton = "InteractButton";
constexpr const char* kAimButton = "AimButton";
constexpr const char* kFireArea = "FireRegion";
constexpr const char* kLeanLeftButton = "LeanLeft";
constexpr const char* kLeanRightButton = "LeanRight";
/// The control view's stick, the run-lock marker that comes out above it, and the auto-run button with the
/// indicator that shows while the run is locked.
constexpr const char* kJoystick = "Joystick";
constexpr const char* kSprintMarker = "SprintMarker";
constexpr const char* kAutoRunButton = "AutoRunButton";
constexpr const char* kAutoRunIndicator = "AutoRunIndicator";
/// The control view's buttons of loadout slots 1 and 2.
constexpr const char* kLoadoutSlotButtons[2] = {"WeaponSlot1", "WeaponSlot2"};

// The action button's operation as the screen shows it: the row of the offered operation's id.
void ReadActionButton(character::LocalCharacterAgent& local, BotView& view) {
  character::IChannelRequester* front = local.GetChannelRequester(character::LocalCharacterAgent::kActionChannel);
  // An item's own offer, or the operation the target arbiter holds the button for (an own object in reach).
  if (const auto* offered = engine::KindCast<const character::OfferedOperation>(front))
    view.actionOperation = offered->GetOperation().GetId();
  else if (const character::TimedOperation* targeted = character::OperationTargetArbiter::GetInstance().OperationOf(front))
    view.actionOperation = targeted->GetId();
  else if (const auto* gun = engine::KindCast<const character::GunButtonRequest>(front))
    view.actionOperation = gun->GetOperationId();
  else
    return;
  const auto table = config::ConfigTables::GetTimedOperationTable();
  const config::TimedOperationRow* row = table && view.actionOperation ? table->GetRow(view.actionOperation) : nullptr;
  if (!row) return;
  view.actionCaption = row->GetColumn3();
  view.actionIcon = row->GetAssetPath();
}

engine::Ref<engine::GameObject> FindNamed(const engine::Ref<engine::Transform>& t, std::string_view name) {
  if (!t) return nullptr;
  if (t->gameObject()->name() == name) return t->gameObject();
  for (const engine::Ref<engine::Transform>& child : t->children())
    if (engine::Ref<engine::GameObject> found = FindNamed(child, name)) return found;
  return nullptr;
}

/// The first object whose name starts with the prefix (an instance of the prefab of that name), depth first.
engine::Ref<engine::GameObject> FindInstance(const engine::Ref<engine::Transform>& t, std::string_view prefix) {
  if (!t) return nullptr;
  if (t->gameObject()->name().starts_with(prefix)) return t->gameObject();
  for (const engine::Ref<engine::Transform>& child : t->children())
    if (engine::Ref<engine::GameObject> found = FindInstance(child, prefix)) return found;
  return nullptr;
}

/// The shown instance of a view's prefab; null while none is shown. The one found last is kept in `shown` while
/// it is alive and shown: finding it again walks the whole scene, every frame of the battle.
engine::Ref<engine::GameObject> ShownView(std::string_view prefab, engine::Ref<engine::GameObject>& shown) {
  if (shown && shown->activeInHierarchy()) return shown;
  shown = nullptr;
  for (const engine::Ref<engine::GameObject>& root : engine::Player::Current().GetRootGameObjects()) {
    engine::Ref<engine::GameObject> view = root ? FindInstance(root->transform(), prefab) : nullptr;
    if (view && view->activeInHierarchy()) return shown = view;
  }
  return nullptr;
}

/// The first object of that name under the view, depth first. What it found is kept while it lives, keeps its
/// name and stays under the view (the view's buttons have names of their own): walking the view's tree for
/// each button, every frame, was most of what the bot's look at the screen cost.
engine::Ref<engine::GameObject> FindInView(const engine::Ref<engine::GameObject>& view, const std::string& name) {
  struct Found {
    engine::Ref<engine::GameObject> view, object;
  };
  static std::map<std::string, Found, std::less<>> found;
  if (!view) return nullptr;
  Found& f = found[name];
  if (f.object && f.view == view && f.object->name() == name && f.object->transform()->IsChildOf(view->transform()))
    return f.object;
  f = Found{view, FindNamed(view->transform(), name)};
  return f.object;
}

engine::Ref<engine::GameObject> ShownControlView() {
  static engine::Ref<engine::GameObject> shown;
  return ShownView(kControlView, shown);
}

/// The battle map's rectangle (a click opens the full map) and the full map's close button.
void ObserveMap(BotView& view) {
  static engine::Ref<engine::GameObject> shown;
  engine::Ref<engine::GameObject> map = ShownView(kMapView, shown);
  engine::Ref<engine::Transform> rect = map ? map->transform()->Find(kMapRect) : nullptr;
  if (!rect || !rect->gameObject()->activeInHierarchy()) return;
  view.mapButton = rect->gameObject();
  engine::Ref<engine::Transform> close = rect->Find(kMapClose);
  if (close && close->gameObject()->activeInHierarchy()) view.mapCloseButton = close->gameObject();
  // A floor button of the full map: the last one not painted as the shown floor's.
  engine::Ref<engine::Transform> row = view.mapCloseButton ? rect->Find(kMapFloorButtons) : nullptr;
  if (!row) return;
  for (const engine::Ref<engine::Transform>& button : row->children()) {
    if (!button->gameObject()->activeInHierarchy()) continue;
    engine::Ref<engine::Image> image = button->gameObject()->GetComponent<engine::Image>();
    if (image && image->color() != engine::Color::white()) continue;
    view.mapFloorButton = button->gameObject();
    engine::Ref<engine::Transform> label = button->Find(kMapFloorLabel);
    engine::Ref<engine::Text> text = label ? label->gameObject()->GetComponent<engine::Text>() : nullptr;
    view.mapFloorLabel = text ? text->text() : std::string();
  }
}

/// The control view's quick message button, while it shows.
void ObserveQuickMessage(const engine::Ref<engine::GameObject>& screen, BotView& view) {
  engine::Ref<engine::GameObject> button = FindInView(screen, kQuickMessageButton);
  if (button && button->activeInHierarchy()) view.quickMessageButton = button;
}

/// The control view's action button (the quick action), while it shows.
void ObserveActionButton(const engine::Ref<engine::GameObject>& screen, BotView& view) {
  engine::Ref<engine::GameObject> button = FindInView(screen, kActionButton);
  if (button && button->activeInHierarchy()) view.actionButton = button;
}

/// The control view's crouch and prone buttons, while they show.
void ObserveStanceButtons(const engine::Ref<engine::GameObject>& screen, BotView& view) {
  engine::Ref<engine::GameObject> crouch = FindInView(screen, kCrouchButton);
  if (crouch && crouch->activeInHierarchy()) view.crouchButton = crouch;
  engine::Ref<engine::GameObject> prone = FindInView(screen, kProneButton);
  if (prone && prone->activeInHierarchy()) view.proneButton = prone;
}

/// The control view's reload button, while it shows.
void ObserveReloadButton(const engine::Ref<engine::GameObject>& screen, BotView& view) {
  engine::Ref<engine::GameObject> button = FindInView(screen, kReloadButton);
  if (button && button->activeInHierarchy()) view.reloadButton = button;
}

bool ShownOnScreen(const engine::Ref<engine::GameObject>& object, const engine::Ref<engine::GameObject>& view);

/// The control view's fire button and its first side fire button, and its mode panel button, while they show.
void ObserveFireButtons(const engine::Ref<engine::GameObject>& screen, BotView& view) {
  engine::Ref<engine::GameObject> fire = FindInView(screen, kFireButton);
  if (fire && fire->activeInHierarchy()) view.fireButton = fire;
  engine::Ref<engine::GameObject> side = FindInView(screen, kSideFireButton);
  if (side && side->activeInHierarchy()) view.sideFireButton = side;
  engine::Ref<engine::GameObject> progress = FindInView(screen, kProgressButton);
  if (ShownOnScreen(progress, screen)) view.progressButton = progress;
  engine::Ref<engine::GameObject> panel = FindInView(screen, kPanelButton);
  if (ShownOnScreen(panel, screen)) view.panelButton = panel;
  // The mark button's own object is a plain "Button" under its group.
  if (engine::Ref<engine::GameObject> mark = FindInView(screen, kMarkGroup)) {
    engine::Ref<engine::Transform> button = mark->transform()->Find(kMarkButton);
    if (button && ShownOnScreen(button->gameObject(), screen)) view.markButton = button->gameObject();
  }
}

/// Active, and not hidden by a zero scale on itself or anything above it up to the view: the control view
/// shows and hides its jump and interact buttons by scale, so an active button can still be hidden.
bool ShownOnScreen(const engine::Ref<engine::GameObject>& object, const engine::Ref<engine::GameObject>& view) {
  if (!object || !object->activeInHierarchy()) return false;
  for (engine::Ref<engine::Transform> t = object->transform(); t; t = t->parent()) {
    if (std::abs(t->localScale().x) <= 0.001f) return false;
    if (view && t == view->transform()) break;
  }
  return true;
}

/// The control view's jump, interact, aim and lean buttons, its stick and its run lock, while they show.
void ObserveMoveButtons(const engine::Ref<engine::GameObject>& screen, BotView& view) {
  const auto shown = [&](const char* name) {
    engine::Ref<engine::GameObject> button = FindInView(screen, name);
    return ShownOnScreen(button, screen) ? button : nullptr;
  };
  view.jumpButton = shown(kJumpButton);
  view.interactButton = shown(kInteractButton);
  view.aimButton = shown(kAimButton);
  view.fireArea = shown(kFireArea);
  view.leanLeftButton = shown(kLeanLeftButton);
  view.leanRightButton = shown(kLeanRightButton);
  view.joystick = shown(kJoystick);
  view.sprintMarker = shown(kSprintMarker);
  view.autoRunButton = shown(kAutoRunButton);
  view.runLocked = static_cast<bool>(shown(kAutoRunIndicator));
}

/// The control view's button of an operation kind; null when it shows none.
engine::Ref<engine::GameObject> ScreenButton(const engine::Ref<engine::GameObject>& view, int kind) {
  if (!view || kind < 0 || kind >= static_cast<int>(std::size(kScreenSlotOfKind))) return nullptr;
  engine::Ref<engine::GameObject> button = FindInView(view, "Slot" + std::to_string(kScreenSlotOfKind[kind]));
  return button && button->activeInHierarchy() ? button : nullptr;
}

/// The item controller behind the panel's button of a kind.
character::EquipmentController* PanelController(const character::LocalCharacterAgent& agent, int kind) {
  auto* shown = engine::KindCast<character::PanelOperation>(agent.GetOperation(kind));
  auto* item = shown ? engine::KindCast<character::ItemSlotOperation>(&shown->GetButton()) : nullptr;
  return item ? item->GetController() : nullptr;
}

bool IsDevice(const character::EquipmentController* controller) {
  return engine::IsKind<const character::PlaceableDeviceController>(controller) ||
         engine::IsKind<const character::DeployableToolController>(controller);
}

/// The layers whose colliders hide a body: walls, cover, floors.
constexpr int kSightBlockingLayers = (1 << 14) | (1 << 18) | (1 << 24);
constexpr float kEyeHeight = 1.5f;
constexpr float kChestHeight = 1.2f;

// Where on a body the bot aims, best first: the chest, else the upper chest over a low cover.
constexpr float kAimHeights[] = {kChestHeight, 1.4f};
// How far below the aim point the shots' spread still has to pass clear of cover.
constexpr float kSpreadMargin = 0.2f;

/// No wall hides the point from `origin`, and a shot from there meets the body itself first
/// (or nothing, for a body without hit zones), as the player's own shot would.
/// `body` is the target character as a battle object (found once per target, not per line).
bool ShotReaches(const engine::Vector3& origin, const engine::Vector3& point, const battle::IBattleObject* body) {
  if (engine::Physics::Linecast(origin, point, kSightBlockingLayers, engine::QueryTriggerInteraction::Ignore)) return false;
  const engine::Vector3 d = point - origin;
  const float distance = d.magnitude();
  if (distance <= 0) return true;
  // The first collider on the shots' layers, as the shot's report names it; a look ahead, so no shot's effects.
  engine::RaycastHit hit;
  const int mask = settings::BattleSettings::GetInstance().LayerMasks.ShotLayers;
  if (!engine::Physics::Raycast(origin, d / distance, hit, distance + 0.5f, mask,
                                engine::QueryTriggerInteraction::Ignore))
    return true;
  const battle::IBattleObject* object = battle::ObjectOwner::FromCollider(hit.collider);
  return object && object == body;
}

/// The aim point on the nearest living character of another team that a shot from `origin`
/// (the shots' own origin) reaches; a point the spread also passes clear to comes first.
std::optional<engine::Vector3> NearestEnemyInSight(const battle::IBattleCharacter& own,
                                                   const engine::Vector3& origin) {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  battle::BattleContext* context = session ? session->GetContext() : nullptr;
  if (!context) return std::nullopt;
  // Nearest first (ties in the players' order), so the first one in sight is
  // the answer and no line is cast to anyone farther.
  struct Enemy {
    float distance;
    const battle::IBattleCharacter* character;
  };
  std::vector<Enemy> enemies;
  for (const auto& [id, agent] : context->GetPlayers()) {
    const battle::IBattleCharacter* other = agent ? agent->GetCharacter() : nullptr;
    if (!other || other == &own || other->IsDead() || other->GetTeamId() == own.GetTeamId()) continue;
    if (other->IsBlocked()) continue;  // going down: its body is the rag-doll's, its zones take no shot
    enemies.push_back({engine::Vector3::Distance(origin, other->GetPosition() + engine::Vector3(0, kChestHeight, 0)),
                       other});
  }
  std::stable_sort(enemies.begin(), enemies.end(),
                   [](const Enemy& a, const Enemy& b) { return a.distance < b.distance; });
  for (const Enemy& enemy : enemies) {
    const battle::IBattleCharacter& other = *enemy.character;
    const auto* body = engine::KindCast<const battle::IBattleObject>(&other);
    std::optional<engine::Vector3> aim;
    for (float height : kAimHeights) {
      const engine::Vector3 point = other.GetPosition() + engine::Vector3(0, height, 0);
      if (!ShotReaches(origin, point, body)) continue;
      if (!aim) aim = point;
      if (ShotReaches(origin, point - engine::Vector3(0, kSpreadMargin, 0), body)) {
        aim = point;
        break;
      }
    }
    if (aim) return aim;
  }
  return std::nullopt;
}

/// What the screen shows of a placeable device in the hands: up and ready, its preview, going down.
void ObserveHeldDevice(character::EquipmentController* held, BotView& view) {
  auto* device = engine::KindCast<character::PlaceableDeviceController>(held);
  if (!device) return;
  const character::ActionState* current = device->GetStateMachine().GetCurrent();
  view.deviceReady = current && current == device->GetStateSlotC();
  view.devicePlacing = device->IsBusy();
  const character::IPlaceableDevice* tool = device->GetTool();
  engine::Ref<engine::GameObject> preview = tool ? tool->GetPreviewObject() : nullptr;
  view.devicePlaceShown = view.deviceReady && (!preview || preview->activeInHierarchy());
}

/// The shield: its uses left, and whether the hands hold it up showing a free place in front.
/// The battle's objects of the local player's placing tools: owned by its character, from a tool's slot and
/// of that tool's object kind.
int PlacedToolObjects(const character::LocalCharacterAgent& local) {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return 0;
  std::map<uint16_t, int32_t> kinds;
  for (const auto& [slot, controller] : local.GetEquipmentControllers())
    if (const auto* tool = engine::KindCast<const character::DeployableToolController>(controller);
        tool && tool->ObjectKind())
      kinds[tool->GetItem().GetSlotId()] = tool->ObjectKind();
  if (kinds.empty()) return 0;
  int count = 0;
  const int owner = local.GetCharacterId();
  context->ForEachWorldObject([&](battle::IWorldObject* object) {
    if (!object) return;
    const uint64_t id = object->GetId().value;
    auto it = kinds.find(static_cast<uint16_t>(PackedIdUtil::GetSlot(id)));
    if (it != kinds.end() && static_cast<int>(PackedIdUtil::GetOwner(id) & 0xFF) == owner &&
        static_cast<int32_t>(PackedIdUtil::GetKind(id)) == it->second)
      ++count;
  });
  return count;
}

/// The local player's thrown devices still in the battle that its thrown-device items could take back: its
/// own, of an item's object kind, with the transform the take-back's reach test measures; where the first
/// stands.
void ObserveThrownDevices(const character::LocalCharacterAgent& local, BotView& view) {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return;
  std::set<uint32_t> kinds;
  for (const auto& [slot, controller] : local.GetEquipmentControllers())
    if (const auto* thrown = engine::KindCast<const character::ThrownDeviceController>(controller);
        thrown && thrown->GetObjectKind() != 0)
      kinds.insert(static_cast<uint32_t>(thrown->GetObjectKind()));
    else if (const auto* charge = engine::KindCast<const character::ThrownChargeController>(controller))
      kinds.insert(static_cast<uint32_t>(charge->GetObjectKind()));
  if (kinds.empty()) return;
  const uint32_t owner = static_cast<uint32_t>(local.GetCharacterId()) & static_cast<uint32_t>(PackedIdUtil::kOwnerMask);
  context->ForEachWorldObject([&](battle::IWorldObject* object) {
    if (!object) return;
    const uint64_t id = object->GetId().value;
    if (!kinds.contains(PackedIdUtil::GetKind(id)) || PackedIdUtil::GetOwner(id) != owner) return;
    const auto* retrievable = dynamic_cast<const character::IRetrievable*>(object);
    const engine::Ref<engine::Transform> at = retrievable ? retrievable->GetRetrieveTransform() : nullptr;
    if (!at) return;
    ++view.thrownDevices;
    if (!view.thrownDeviceAt) view.thrownDeviceAt = at->position();
  });
}

void ObserveShield(const character::LocalCharacterAgent& local, character::EquipmentController* held, BotView& view) {
  for (const auto& [slot, controller] : local.GetEquipmentControllers())
    if (engine::IsKind<const character::ShieldController>(controller)) view.shieldsLeft += controller->GetItemCount();
  auto* shield = engine::KindCast<character::ShieldController>(held);
  if (!shield) return;
  const character::ActionState* current = shield->GetStateMachine().GetCurrent();
  view.shieldShowsPlace = current && current == shield->GetStateSlotC() && shield->GetLastValidPosition();
}

/// The wire obstacle: its uses left, and whether the hands aim it (a free spot shows its preview).
void ObserveWire(const character::LocalCharacterAgent& local, character::EquipmentController* held, BotView& view) {
  for (const auto& [slot, controller] : local.GetEquipmentControllers())
    if (engine::IsKind<const character::WireObstacleController>(controller))
      view.wiresLeft += controller->GetItemCount();
  auto* wire = engine::KindCast<character::WireObstacleController>(held);
  if (!wire) return;
  const character::ActionState* current = wire->GetStateMachine().GetCurrent();
  view.wireShowsPlace = current && current == wire->GetStateSlotC();
}

/// A kind of item the panel offers: its uses left over every slot, and the screen button of the first panel
/// slot whose controller is of the kind.
template <class Controller>
void ObservePanelKind(const character::LocalCharacterAgent& local, const engine::Ref<engine::GameObject>& screen,
                      int& left, engine::Ref<engine::GameObject>& button) {
  for (const auto& [slot, controller] : local.GetEquipmentControllers())
    if (engine::IsKind<const Controller>(controller)) left += controller->GetItemCount();
  for (int kind = 0; kind <= character::LocalCharacterAgent::kLastPanelSlot && !button; ++kind)
    if (engine::IsKind<Controller>(PanelController(local, kind))) button = ScreenButton(screen, kind);
}

/// A placed device of the kind in hand shows its place while its state machine is in slot C (the aim preview).
template <class Controller>
bool ShowsPlace(character::EquipmentController* held) {
  auto* device = engine::KindCast<Controller>(held);
  if (!device) return false;
  const character::ActionState* current = device->GetStateMachine().GetCurrent();
  return current && current == device->GetStateSlotC();
}

/// The supply pack: its button, its uses left, and whether the hands aim it (a free floor spot shows its preview).
void ObserveSupply(const character::LocalCharacterAgent& local, const engine::Ref<engine::GameObject>& screen,
                   character::EquipmentController* held, BotView& view) {
  ObservePanelKind<character::SupplyPackController>(local, screen, view.suppliesLeft, view.supplyButton);
  view.supplyShowsPlace = ShowsPlace<character::SupplyPackController>(held);
}

/// The mount device: its panel button, its uses left, and whether the hands hold it ready at a free mount point.
void ObserveMount(const character::LocalCharacterAgent& local, const engine::Ref<engine::GameObject>& screen,
                  BotView& view) {
  for (int kind = 0; kind <= character::LocalCharacterAgent::kLastPanelSlot; ++kind) {
    const auto* shown = engine::KindCast<const character::PanelOperation>(local.GetOperation(kind));
    const auto* mount = shown ? engine::KindCast<const character::MountPointOperation>(&shown->GetButton()) : nullptr;
    const character::ItemModeController* controller = mount ? mount->GetController() : nullptr;
    if (!controller) continue;
    view.mountButton = ScreenButton(screen, kind);
    view.mountsLeft = controller->GetItem().GetUseCount();
    view.mountShowsPoint = local.GetHeldController() == controller && controller->IsReady() && controller->GetMountPoint();
    // What it has installed counts among the placed objects a take-back step takes back.
    for (const auto& launch : controller->GetMountItem().GetLaunches()) {
      const auto* installed = engine::KindCast<const character::MountedObject>(launch.get());
      if (installed && installed->IsInstalled()) ++view.placedToolObjects;
    }
    return;
  }
}

/// The interceptor: its button, its uses left, and whether the hands aim it.
void ObserveInterceptor(const character::LocalCharacterAgent& local, const engine::Ref<engine::GameObject>& screen,
                        character::EquipmentController* held, BotView& view) {
  ObservePanelKind<character::InterceptorController>(local, screen, view.interceptorsLeft, view.interceptorButton);
  view.interceptorShowsPlace = ShowsPlace<character::InterceptorController>(held);
}

/// The installed charge (planted or heat): its button, its uses left, and whether the hands hold it up showing a
/// place on the wall.
void ObservePlanted(const character::LocalCharacterAgent& local, const engine::Ref<engine::GameObject>& screen,
                    character::EquipmentController* held, BotView& view) {
  ObservePanelKind<character::InstalledChargeController>(local, screen, view.plantsLeft, view.plantButton);
  for (const auto& [slot, controller] : local.GetEquipmentControllers()) {
    const auto* down = engine::KindCast<const character::InstalledChargeController>(controller);
    if (!down || !down->GetRememberedCharge()) continue;
    view.plantedDown = true;
    for (int kind = 0; kind <= character::LocalCharacterAgent::kLastPanelSlot && !view.setOffButton; ++kind) {
      const auto* shown = engine::KindCast<const character::PanelOperation>(local.GetOperation(kind));
      if (shown && &shown->GetButton() == &down->GetTriggerButton()) view.setOffButton = ScreenButton(screen, kind);
    }
  }
  auto* planted = engine::KindCast<character::InstalledChargeController>(held);
  if (!planted) return;
  // The aim preview shows only while the aimed spot takes the charge.
  const engine::Ref<engine::GameObject> preview = world::PrefabCacheB::Get(planted->ObjectKind());
  view.plantShowsPlace = preview && preview->activeSelf();
}

/// What the screen shows of the scout drone: up in the hands, and whether the view is through a car.
void ObserveDrone(character::EquipmentController* held, BotView& view) {
  if (auto* drone = engine::KindCast<character::ScoutDroneController>(held)) {
    const character::ActionState* current = drone->GetStateMachine().GetCurrent();
    view.droneReady = current && current == drone->GetStateSlotC();
  }
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  const battle::IFocusTarget* focus = session ? session->GetFocusTarget() : nullptr;
  view.droneViewing = focus && focus->IsDeviceFocus();
  // A map camera the session focuses is one the local player looks through.
  view.cameraViewing = engine::IsKind<const battle::IViewingProp>(focus);
}

/// The drone in the kit: its remote-view button and countdown, its cars out and the take-back button.
void ObserveDroneKit(const character::LocalCharacterAgent& local, BotView& view) {
  for (const auto& [slot, controller] : local.GetEquipmentControllers()) {
    auto* drone = dynamic_cast<character::ScoutDroneController*>(controller);
    if (!drone) continue;
    view.droneRemoteShown = view.droneRemoteShown || drone->IsRemoteButtonShown();
    if (const character::ScoutDroneCountdown* countdown = drone->GetCountdown())
      view.droneCountdownTicks = std::max(view.droneCountdownTicks, countdown->GetTicks());
    view.droneTakeBackShown = view.droneTakeBackShown || drone->IsTakeBackShown();
    const character::IDroneCarrier* carrier = dynamic_cast<const character::IDroneCarrier*>(&drone->GetItem());
    for (size_t i = 0; carrier && i < carrier->GetCarCount(); ++i) {
      const character::IScoutDrone* car = carrier->GetCar(i);
      if (!car || !car->IsInteractable() || car->IsDestroyed()) continue;
      ++view.dronesOut;
      if (!view.droneCar) view.droneCar = car->GetCarPosition();
    }
  }
}

// The battle's objective point as its marker shows it: the scene's selected variant, and whether a
// player has taken it.
void ObserveObjective(BotView& view) {
  battle::VariantSwitcher* switcher = battle::VariantSwitcher::GetInstance();
  battle::IVariantBody* point = switcher ? switcher->GetSelectedVariant() : nullptr;
  if (!point) return;
  view.objective = point->GetAnchorPosition();
  view.objectiveTaken = switcher->GetOwner().first != 0 && point->IsMarked();
  // The heads-up markers shown over the marked objects (the template stays hidden): the point's.
  static engine::Ref<engine::GameObject> shown;
  engine::Ref<engine::GameObject> markers = ShownView(kMarkerView, shown);
  engine::Ref<engine::Transform> list = markers ? markers->transform()->Find(kMarkerList) : nullptr;
  if (!list) return;
  for (const engine::Ref<engine::Transform>& item : list->children()) {
    if (item->gameObject()->activeInHierarchy() && item->Find(kMarkerRouteMark)) {
      view.objectiveMarker = item->gameObject();
      return;
    }
  }
}

/// The stance the character rests in; the transitions between stances, the air, a vault, a climb and a rope
/// are none.
void ObserveStance(BotView& view) {
  const int m = view.motionState;
  view.stance = m == 1 || m == 2 ? 1 : m == 3 ? 3 : m == 4 || m == 5 ? 4 : 0;
  view.settled = view.stance != 0;
  view.stanceGroup = character::motion::IsStandingGroup(m) ? 1
                     : character::motion::IsCrouchGroup(m)  ? 3
                     : character::motion::IsProneGroup(m)   ? 4
                                                            : 0;
}

/// The thrown item in the hands has left them: its throw is past the release moment, or the hands are on
/// their way back.
void ObserveThrowRelease(character::EquipmentController* held, BotView& view) {
  auto* thrower = engine::KindCast<character::ItemActionController>(held);
  if (!thrower) return;
  const character::ActionState* current = thrower->GetStateMachine().GetCurrent();
  if (!current) return;
  const auto* release = engine::KindCast<const character::ThrowReleaseState>(current);
  view.throwReleased = (release && release->HasReleased()) || current == thrower->GetReturnState();
}

/// Which of the loadout's panel items it has, and whether the hands hold or go to the drone (a press of its
/// button took).
void ObserveHands(const character::LocalCharacterAgent& local, const character::EquipmentController* held,
                  BotView& view) {
  const character::Equipment* target = local.GetSwitchInfo().Target.First;
  for (const auto& [slot, controller] : local.GetEquipmentControllers()) {
    const bool drone = engine::IsKind<const character::ScoutDroneController>(controller);
    view.hasThrowable = view.hasThrowable || engine::IsKind<const character::ThrownProjectileController>(controller);
    view.hasDrone = view.hasDrone || drone;
    view.hasLob = view.hasLob || engine::IsKind<const character::ThrownDeviceController>(controller);
    if (drone && (controller == held || (target && target == &controller->GetItem()))) view.droneTaken = true;
  }
}

/// The panel's buttons of the primed grenade and of the wall brace, as the screen has them.
void ObservePrimedAndBrace(const character::LocalCharacterAgent& local, const engine::Ref<engine::GameObject>& screen,
                           BotView& view) {
  for (int kind = 0; kind <= character::LocalCharacterAgent::kLastPanelSlot; ++kind) {
    character::EquipmentController* controller = PanelController(local, kind);
    if (engine::IsKind<character::PrimedThrowableController>(controller) && !view.primedButton)
      view.primedButton = ScreenButton(screen, kind);
    if (engine::IsKind<character::WallReinforcementController>(controller) && !view.braceButton)
      view.braceButton = ScreenButton(screen, kind);
    if (engine::IsKind<character::QuickUseItemController>(controller) && !view.quickUseButton)
      view.quickUseButton = ScreenButton(screen, kind);
    if (engine::IsKind<character::MeleeController>(controller) && !view.swingButton)
      view.swingButton = ScreenButton(screen, kind);
  }
}

/// The alternate-row weapon in the hands is mid-swing.
void ObserveSwing(const character::EquipmentController* held, BotView& view) {
  const auto* melee = engine::KindCast<const character::MeleeController>(held);
  view.swinging = melee && melee->GetAttackState() && melee->GetStateMachine().GetCurrent() == melee->GetAttackState();
}

/// The two-sight rifle's switch on the panel, and the rifle's sight while it is in hand.
void ObserveSightSwitch(const character::LocalCharacterAgent& local, const engine::Ref<engine::GameObject>& screen,
                        character::EquipmentController* held, BotView& view) {
  for (int kind = 0; kind <= character::LocalCharacterAgent::kLastPanelSlot && !view.sightButton; ++kind) {
    auto* shown = engine::KindCast<character::PanelOperation>(local.GetOperation(kind));
    if (shown && engine::IsKind<character::SightSwitchButton>(&shown->GetButton()))
      view.sightButton = ScreenButton(screen, kind);
  }
  if (auto* rifle = engine::KindCast<character::DualSightRifleController>(held)) {
    view.sightMode = rifle->GetSightItem().GetMode();
    view.sightSwitching =
        engine::IsKind<const character::DualSightRifleSwitchState>(rifle->GetStateMachine().GetCurrent());
  }
}

}  // namespace

/// The spectate panel's buttons that step to the next and the previous mate, while the panel shows.
void ObserveSpectatePanel(BotView& view) {
  static engine::Ref<engine::GameObject> shown;
  engine::Ref<engine::GameObject> panel = ShownView(kSpectatePanel, shown);
  if (!panel) return;
  engine::Ref<engine::GameObject> next = FindInView(panel, kSpectateNext);
  engine::Ref<engine::GameObject> previous = FindInView(panel, kSpectatePrevious);
  if (next && next->activeInHierarchy()) view.spectateNextButton = next;
  if (previous && previous->activeInHierarchy()) view.spectatePreviousButton = previous;
}

BotView ObserveLocalCharacter() {
  BotView view;
  battle::IBattleAgent* agent = battle::BattleSession::GetLocalAgent();
  battle::IBattleCharacter* character = agent ? agent->GetCharacter() : nullptr;
  if (!character || character->IsDead()) {
    ObserveSpectatePanel(view);
    return view;
  }
  view.present = true;
  view.position = character->GetPosition();
  view.yaw = character->GetRotation().eulerAngles().y;
  auto* local = engine::KindCast<character::LocalCharacterAgent>(agent);
  // The shots leave from the leaned view point: the bot looks and aims from there.
  const character::Character* shooter = local ? local->GetCharacterRef() : nullptr;
  const engine::Vector3 origin =
      shooter ? shooter->GetLeanedViewPoint() : character->GetPosition() + engine::Vector3(0, kEyeHeight, 0);
  view.enemy = NearestEnemyInSight(*character, origin);
  ObserveObjective(view);
  if (battle::BattleSession* session = battle::ActiveBattle::GetSession())
    if (const battle::BattleSession::RoundState* round = session->GetRoundState()) view.roundPhase = round->phase;
  if (!local) return view;
  // The player's look turns the view's yaw, which the movement follows, not the body.
  if (const character::Character* c = local->GetCharacterRef()) view.yaw = c->GetViewRotation().eulerAngles().y;
  view.pitch = local->GetUpwardPitch();
  view.eyes = origin;
  if (const character::Character* c = local->GetCharacterRef()) view.recoil = c->GetRecoilOffset().y;
  view.downwardLooksTaken = local->GetDownwardLooksTaken();
  character::EquipmentController* held = local->GetHeldController();
  if (auto* weapon = engine::KindCast<character::WeaponController>(held); weapon && weapon->GetWeaponItem()) {
    view.magazine = weapon->GetAmmoBlock().First;
    view.aiming = weapon->IsAiming();
    view.fireMode = weapon->GetWeaponItem()->GetFireMode();
  }
  if (const character::Character* c = local->GetCharacterRef(); c && held) {
    if (&held->GetItem() == c->GetLoadoutEquipment1()) view.heldSlot = 1;
    if (&held->GetItem() == c->GetLoadoutEquipment2()) view.heldSlot = 2;
  }
  if (const character::Character* c = local->GetCharacterRef()) {
    const character::Equipment* target = local->GetSwitchInfo().Target.First;
    if (target && target == c->GetLoadoutEquipment1()) view.targetSlot = 1;
    if (target && target == c->GetLoadoutEquipment2()) view.targetSlot = 2;
  }
  for (const auto& [slot, controller] : local->GetEquipmentControllers()) {
    if (IsDevice(controller)) view.hasDevice = true;
    if (const auto* device = engine::KindCast<const character::PlaceableDeviceController>(controller))
      if (const character::IPlaceableDevice* tool = device->GetTool())
        view.placedDevices += static_cast<int>(tool->GetPlacedObjects().size());
  }
  view.placedToolObjects = PlacedToolObjects(*local);
  ObserveThrownDevices(*local, view);
  // On a mounted gun: the operate item's controller operating, its gun's magazine.
  if (const auto* operate = engine::KindCast<const character::OperateController>(held)) {
    const character::ActionState* state = operate->GetStateMachine().GetCurrent();
    view.operatingGun = state && state == operate->GetOperatingState();
    if (const character::MountedWeaponController* gun = operate->GetMountedWeapon(); gun && view.operatingGun)
      view.gunMagazine = gun->GetAmmoBlock().First;
  }
  ObserveHeldDevice(held, view);
  ObserveThrowRelease(held, view);
  ObserveSwing(held, view);
  ObserveDrone(held, view);
  ObserveDroneKit(*local, view);
  ObserveShield(*local, held, view);
  ObserveWire(*local, held, view);
  if (auto* tool = engine::KindCast<const character::DeployableToolController>(held))
    view.toolPlacing = tool->IsPlacing();
  view.actionOffered = local->GetChannelRequester(character::LocalCharacterAgent::kActionChannel) != nullptr;
  ReadActionButton(*local, view);
  view.motionState = local->GetMotionState();
  view.obstacleInReach = local->IsClimbTargetAvailable();
  ObserveStance(view);
  ObserveHands(*local, held, view);
  // The buttons the operation panel shows for the throwable and the device, as the screen has them.
  engine::Ref<engine::GameObject> screen = ShownControlView();
  for (int i = 0; i < 2; ++i) {
    engine::Ref<engine::GameObject> button = FindInView(screen, kLoadoutSlotButtons[i]);
    if (button && button->activeInHierarchy()) view.slotButtons[i] = button;
  }
  for (int kind = 0; kind <= character::LocalCharacterAgent::kLastPanelSlot; ++kind) {
    character::EquipmentController* controller = PanelController(*local, kind);
    const bool thrown = engine::IsKind<character::ThrownProjectileController>(controller);
    const bool device = IsDevice(controller);
    if (engine::IsKind<character::ThrownDeviceController>(controller) && !view.lobButton)
      view.lobButton = ScreenButton(screen, kind);
    if (engine::IsKind<character::BarricadeController>(controller) && !view.boardButton)
      view.boardButton = ScreenButton(screen, kind);
    if (engine::IsKind<character::ShieldController>(controller) && !view.shieldButton)
      view.shieldButton = ScreenButton(screen, kind);
    if (engine::IsKind<character::WireObstacleController>(controller) && !view.wireButton)
      view.wireButton = ScreenButton(screen, kind);
    if (engine::IsKind<character::ScoutDroneController>(controller) && !view.droneButton)
      view.droneButton = ScreenButton(screen, kind);
    if (!thrown && !device) continue;
    // A kit's zone charge or marker grenade is the throw of its character's plan, before the loadout's grenade.
    const bool zone = engine::IsKind<character::ThrowableKind27Controller>(controller) ||
                      engine::IsKind<character::ThrowableKind30Controller>(controller);
    if (thrown && (!view.throwButton || zone)) view.throwButton = ScreenButton(screen, kind);
    if (device && !view.deviceButton) view.deviceButton = ScreenButton(screen, kind);
  }
  ObservePrimedAndBrace(*local, screen, view);
  ObservePlanted(*local, screen, held, view);
  ObserveSightSwitch(*local, screen, held, view);
  ObserveSupply(*local, screen, held, view);
  ObserveInterceptor(*local, screen, held, view);
  ObservePanelKind<character::SurfaceDeviceController>(*local, screen, view.surfacesLeft, view.surfaceButton);
  view.surfaceShowsPlace = ShowsPlace<character::SurfaceDeviceController>(held);
  view.surfaceDropOffered = engine::IsKind<const character::SurfaceDeviceQuickAction>(
                                local->GetChannelRequester(character::LocalCharacterAgent::kActionChannel));
  ObservePanelKind<character::TwoSidedDeviceController>(*local, screen, view.twoSidedLeft, view.twoSidedButton);
  view.twoSidedShowsPlace = ShowsPlace<character::TwoSidedDeviceController>(held);
  ObserveMount(*local, screen, view);
  // A person sees the revive offered for a mate in reach, and the revive's progress while it runs.
  view.reviveOffered = dynamic_cast<const character::ReviveButtonRequest*>(
                           local->GetChannelRequester(character::LocalCharacterAgent::kActionChannel)) != nullptr;
  for (const auto& [slot, controller] : local->GetEquipmentControllers()) {
    auto* revive = dynamic_cast<character::ReviveController*>(controller);
    if (revive && revive->GetReviveState() &&
        revive->GetStateMachine().GetCurrent() == static_cast<character::ActionState*>(revive->GetReviveState()))
      view.reviving = true;
  }
  // A person sees the work on a target offered on the action button, and the work's progress while it runs.
  for (const auto& [slot, controller] : local->GetEquipmentControllers()) {
    auto* target = dynamic_cast<character::TargetDeviceController*>(controller);
    if (!target) continue;
    if (target->GetOperation() &&
        local->GetChannelRequester(character::LocalCharacterAgent::kActionChannel) == target->GetOperation())
      view.workOffered = true;
    if (local->GetHeldController() == target) view.working = true;
  }
  // A person sees the board's breaker offered on the action button for the board in front, and the break
  // while it runs.
  for (const auto& [slot, controller] : local->GetEquipmentControllers()) {
    auto* board = dynamic_cast<character::BarricadeController*>(controller);
    if (!board) continue;
    if (board->GetOperateRequest() &&
        local->GetChannelRequester(character::LocalCharacterAgent::kActionChannel) == board->GetOperateRequest())
      view.breakOffered = true;
    if (board->GetLinkedController() && local->GetHeldController() == board->GetLinkedController())
      view.breaking = true;
  }
  // The extra gun's toggle on the panel, and the gun in the hands.
  for (int kind = 0; kind <= character::LocalCharacterAgent::kLastPanelSlot && !view.extraButton; ++kind) {
    auto* shown = engine::KindCast<character::PanelOperation>(local->GetOperation(kind));
    if (shown && engine::IsKind<character::ExtraWeaponToggle>(&shown->GetButton()))
      view.extraButton = ScreenButton(screen, kind);
  }
  view.extraInHand = engine::IsKind<character::ExtraWeaponController>(held);
  // A plain item's panel button and its uses left.
  // The first such slot only: its button and its count belong together.
  for (int kind = 0; kind <= character::LocalCharacterAgent::kLastPanelSlot && view.contactUsesLeft < 0; ++kind) {
    auto* shown = engine::KindCast<character::PanelOperation>(local->GetOperation(kind));
    auto* contact = shown ? engine::KindCast<character::ItemContactSlotOperation>(&shown->GetButton()) : nullptr;
    if (!contact || !contact->GetController()) continue;
    view.contactButton = ScreenButton(screen, kind);
    view.contactUsesLeft = contact->GetController()->GetItemCount();
  }
  // The thrown charge's slot shows its own button, and its trigger's once the charge is out.
  for (const auto& [slot, controller] : local->GetEquipmentControllers()) {
    const auto* charge = engine::KindCast<const character::ThrownChargeController>(controller);
    if (charge && !view.chargeButton) view.chargeButton = ScreenButton(screen, charge->GetPanelSlot());
  }
  ObserveMap(view);
  ObserveQuickMessage(screen, view);
  ObserveActionButton(screen, view);
  ObserveStanceButtons(screen, view);
  ObserveReloadButton(screen, view);
  ObserveFireButtons(screen, view);
  ObserveMoveButtons(screen, view);
  return view;
}

}  // namespace kestrel::bot
