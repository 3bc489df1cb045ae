/*
 * Shows the watched team mate by polling: each Tick asks the controller which member is watched or
 * out and copies the answers into the slots and target_. The name, bars, loadout and position
 * reply all start from target_, where null means nobody is watched. The step buttons only tell the
 * controller to move on, and the panel sees the result at its next UpdateSlots. OnBindControls has
 * to run before the other hooks, since they use the controls without testing them. Slots are
 * filled on show, so OnShow must come before the updates have members to display.
 */
#include "ui/battle/SpectatePanelView.h"

#include <algorithm>
#include <functional>
#include <string>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/RosterSpectate.h"
#include "battle/session/SpectatorRoster.h"
#include "character/core/BattleModeService.h"
#include "config/ConfigTables.h"
#include "config/tables/map_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/Animator.h"
#include "net/lobby/ConnectionHolder.h"
#include "settings/ConfigText.h"
#include "ui/UIHelper.h"
#include "ui/battle/BattleControlView.h"
#include "ui/battle/HudControlParts.h"
#include "ui/battle/LoadoutPanel.h"
#include "ui/framework/SegmentBar.h"
#include "ui/misc/HudWidgets.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/widgets/FillBar.h"

namespace kestrel::ui {

namespace {

// The manager's session comes first; the active battle's session is the fallback when there is no
// manager or it has none. The result can still be null, so callers test it.
battle::BattleSession* Session() {
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  battle::BattleSession* session = manager ? manager->GetSession() : nullptr;
  return session ? session : battle::ActiveBattle::GetSession();
}

// Without a session the clock reads 0, so a panel shown then gets a broadcast time of 15 and waits
// until a session's clock passes it.
float Now() {
  battle::BattleSession* session = Session();
  return session ? session->GetNow() : 0.0f;
}

// Shared by all panels of the process and counted up by RefreshLoadout on success, so the same
// mate shown twice counts twice.
int g_loadoutsShown = 0;


}  // namespace

// Binds the three state children and hides them by scale, so a new slot draws nothing and agrees
// with its initial state 0. The animator is looked up on the slot's root, is optional, and stays
// off until state 1.
SpectateSlotItem::SpectateSlotItem(engine::Ref<engine::Transform> root) : root_(std::move(root)) {
  for (size_t i = 0; i < states_.size(); ++i) {
    states_[i] = BindChild(root_, kStatePaths[i]);
    UIHelper::SetShownByScale(states_[i], false);
  }
  animated_ = root_->gameObject()->GetComponent<engine::Animator>();
  if (animated_) animated_->SetEnabled(false);
}

// Hides all three children before showing one, so two states can't be visible together. State n
// uses child n - 1: state 3 shows states_[2], "Out". A value outside 1 to 3 leaves the slot blank
// and is still recorded, which is how UpdateSlots empties a slot with 0.
void SpectateSlotItem::SetState(int value) {
  for (const auto& child : states_) UIHelper::SetShownByScale(child, false);
  if (value >= 1 && value <= 3) {
    if (animated_) animated_->SetEnabled(value == 1);
    UIHelper::SetShownByScale(states_[static_cast<size_t>(value - 1)], true);
  }
  state = value;
}

SpectatePanelView::SpectatePanelView() { SetName(kPrefabName); }

// Covers a panel that is deleted without OnDestroying; after OnDestroying the listener is null and
// nothing is removed twice.
SpectatePanelView::~SpectatePanelView() {
  if (actionListener_) {
    EventMessenger::RemoveListener(EventIds::At(character::BattleModeService::kActionRequestEvent), actionListener_);
  }
}

void SpectatePanelView::OnBindControls() {
  engine::Ref<engine::Transform> root = GetTransform()->transform();
  next_ = MakeHudButton(root, kNextPath);
  previous_ = MakeHudButton(root, kPreviousPath);
  sideAction_ = MakeHudButton(root, kSideActionPath);
  // The slot paths run from "Slots/Slot0" to "Slots/Slot4", and the prefab must use the same
  // numbering.
  for (int i = 0; i < kSlots; ++i) {
    slots_[static_cast<size_t>(i)] = std::make_unique<SpectateSlotItem>(BindChild(root, kSlotPrefix + std::to_string(i)));
  }
  nameText_ = BindChild<engine::Text>(root, kNamePath);
  healthRoot_ = BindChild(root, kHealthPath);
  healthBar_ = std::make_unique<SegmentBar>(healthRoot_->gameObject());
  armourBar_ = std::make_unique<FillBar>(BindChild(root, kArmourPath));
  areaText_ = BindChild<engine::Text>(root, kAreaPath);
  loadout_ = std::make_unique<LoadoutPanel>(BindChild(root, kLoadoutPath), 0);
  destroyed_ = BindChild(root, kDestroyedPath)->gameObject();
}

// The click handlers read controller_ when clicked rather than now, so they follow whatever OnInit
// stores and do nothing while it is null.
void SpectatePanelView::OnAddListeners() {
  next_->AddClickHandler([this](engine::PointerEventData&) {
    if (controller_) controller_->SelectNext();
  });
  previous_->AddClickHandler([this](engine::PointerEventData&) {
    if (controller_) controller_->SelectPrevious();
  });
  sideAction_->AddClickHandler([this](engine::PointerEventData&) { RunSideAction(); });
  // The test keeps a repeated call from registering the action listener a second time. The member
  // holds the same callback for the later RemoveListener.
  if (!actionListener_) {
    actionListener_ = Callback<>::Bind<&SpectatePanelView::OnActionRequest>(*this);
    EventMessenger::AddListener(EventIds::At(character::BattleModeService::kActionRequestEvent), actionListener_);
  }
}

void SpectatePanelView::OnActionRequest() { battle::SpectatorRoster::ObserveAction(); }

// Takes the battle's team spectate controller, or has the manager own a new one built on the
// roster. controller_ is a plain pointer, so the manager's shared pointer is what keeps a new list
// alive.
void SpectatePanelView::OnInit() {
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  controller_ = manager ? manager->GetTeamSpectateController() : nullptr;
  if (!controller_ && manager && manager->GetSpectatorRoster()) {
    // Without a list of its own the battle's spectator roster is the team-mate list.
    manager->SetTeamSpectateController(std::make_shared<battle::RosterSpectate>(manager->GetSpectatorRoster()));
    controller_ = manager->GetTeamSpectateController();
  }
  // Kept as a member because OnDestroying hands the same listener object back to RemoveListener.
  changeListener_ = battle::TeamSpectateController::ChangeListener(
      [this](const battle::SpectateChange& change) { OnControllerChanged(change); });
  if (controller_) {
    controller_->AddListener(changeListener_);
  } else {
    // The panel goes on without a controller: the slots stay unfilled and the step buttons do
    // nothing.
    Log::Error("spectate panel: the battle has no team spectate list");
  }
  healthBar_->Init(kSegments, true, true);
  target_ = nullptr;
}

// Clearing target_ before UpdateSlots makes the watched mate count as a change, so the name and
// loadout are set again even if the same mate was watched at the last show. FillSlots has to
// precede UpdateSlots, which works from the player indices in the slots. The two refreshes between
// them run with no target and so hide the old bars and loadout.
void SpectatePanelView::OnShow(const std::any& /*data*/) {
  broadcastAt_ = Now() + kBroadcastDelay;
  target_ = nullptr;
  FillSlots();
  nameText_->SetText("");
  RefreshStatus();
  RefreshLoadout();
  UpdateSlots();
  SendToCompanion({2});
}

void SpectatePanelView::OnUpdate() {
  BaseView::OnUpdate();
  Tick();
}

void SpectatePanelView::OnLateUpdate() {
  BaseView::OnLateUpdate();
  loadout_->Update();
}

// args[0] must hold exactly an int, and args[1] exactly a std::function taking a Vector3; a bare
// lambda or another integer type makes any_cast throw std::bad_any_cast. Codes other than 1 are
// ignored. The reply is called even with no target, and then gets a default Vector3.
void SpectatePanelView::OnMessage(BaseView* /*sender*/, const ViewArgs& args) {
  if (args.empty()) throw std::out_of_range("spectate panel: a message needs its code");
  const int code = std::any_cast<int>(args[0]);
  if (code != 1) return;
  if (args.size() < 2) throw std::out_of_range("spectate panel: a position request needs its callback");
  const auto& reply = std::any_cast<const std::function<void(engine::Vector3)>&>(args[1]);
  if (!reply) return;
  const engine::Vector3 at = GetTargetPosition();
  if (target_) Log::InfoFormat("spectate panel: a hit direction seen from player {0}'s place", target_->playerIndex);
  reply(at);
}

void SpectatePanelView::OnDestroying() {
  BaseView::OnDestroying();
  // Setting the listener to null here tells the destructor that the removal is done.
  if (actionListener_) {
    EventMessenger::RemoveListener(EventIds::At(character::BattleModeService::kActionRequestEvent), actionListener_);
    actionListener_ = nullptr;
  }
  for (auto& slot : slots_) {
    if (slot) slot->Reset();
  }
  if (controller_) controller_->RemoveListener(changeListener_);
  controller_ = nullptr;
  target_ = nullptr;
}

// Team 1 acts through the context's object A and team 2 through object B. The dynamic_cast also
// covers a missing object or one without the wanted interface, so the click then has no effect, as
// it has for other team ids.
void SpectatePanelView::RunSideAction() {
  const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!info || !context) return;
  const int team = info->GetLocalTeamId();
  if (team == 1) {
    if (auto* side = dynamic_cast<battle::ISideUnitControl*>(context->GetObjectA())) side->RunActionA();
  } else if (team == 2) {
    if (auto* side = dynamic_cast<battle::ISideTwoControl*>(context->GetObjectB())) side->RunActionA();
  }
}

// Passes only kinds 2 to 5 on to the companion view. The slots aren't touched here, because
// UpdateSlots reads the controller's state for itself.
void SpectatePanelView::OnControllerChanged(const battle::SpectateChange& change) {
  if (change.kind >= 2 && change.kind <= 5) SendToCompanion({1, true});
}

void SpectatePanelView::SendToCompanion(const ViewArgs& args) { SendToView<BattleControlView>(args); }

// Looks the character up by player index at each call instead of keeping a pointer, and falls back
// to a default Vector3 when the target, session or character is absent.
engine::Vector3 SpectatePanelView::GetTargetPosition() const {
  battle::BattleSession* session = Session();
  if (!target_ || !session) return {};
  battle::IBattleCharacter* character = session->FindCharacter(target_->playerIndex);
  return character ? character->GetPosition() : engine::Vector3();
}

// Only OnShow calls this, so which member sits in which slot is fixed until the next show. Members
// beyond the fifth get no slot.
void SpectatePanelView::FillSlots() {
  if (!controller_) return;
  std::vector<battle::SpectateMember> members = controller_->GetMembers();
  if (auto less = controller_->GetComparison()) {
    // A stable sort keeps members that the comparison treats as equal in the controller's order,
    // so their slots don't swap between shows.
    std::stable_sort(members.begin(), members.end(), [&less](const battle::SpectateMember& a,
                                                             const battle::SpectateMember& b) {
      return less(a.playerIndex, b.playerIndex);
    });
  }
  for (size_t i = 0; i < slots_.size(); ++i) {
    SpectateSlotItem& slot = *slots_[i];
    if (i < members.size()) {
      slot.playerIndex = members[i].playerIndex;
      slot.player = members[i].player;
      slot.unavailable = members[i].unavailable;
    } else {
      // Fewer than five mates: the other slots stay empty.
      slot.playerIndex = 255;
      slot.player = nullptr;
      slot.unavailable = false;
    }
  }
}

// Derives each slot's state and the target from the controller. With players 3, 7 and 9 and 7
// watched, the states are 2, 1, 2 and target_ is the second slot. If 7 is then out and nobody else
// is watched, its state becomes 3, target_ turns null and the name is emptied.
void SpectatePanelView::UpdateSlots() {
  if (!controller_) return;
  bool found = false;
  bool changed = false;
  for (auto& owned : slots_) {
    SpectateSlotItem& slot = *owned;
    const uint8_t p = slot.playerIndex;
    if (p == 255) {
      if (slot.state != 0) slot.SetState(0);
      continue;
    }
    const bool watched = controller_->IsWatched(p);
    const bool out = controller_->IsOut(p);
    // Being out ends the target at once, even while the controller still reports the player as
    // watched. The unavailable mark only affects the state drawn below, not the choice of target.
    if (!out && watched) {
      if (target_ != &slot) {
        target_ = &slot;
        changed = true;
      }
      found = true;
    }
    const int state = slot.unavailable || out ? 3 : (watched ? 1 : 2);
    // Sets the state only on a change, so this per-frame pass doesn't hide and show the children
    // each time.
    if (state != slot.state) slot.SetState(state);
  }
  bool cleared = false;
  if (!found && target_) {
    target_ = nullptr;
    nameText_->SetText("");
    cleared = true;
  }
  if (changed && target_) {
    nameText_->SetText(controller_->GetName(target_->playerIndex));
    Log::InfoFormat("spectate panel: watching {0} (player {1})", controller_->GetName(target_->playerIndex),
                    static_cast<int>(target_->playerIndex));
  }
  // The loadout and the companion are refreshed only when the target changes, while the bars below
  // are refreshed on every pass because health moves without a change of target.
  if (cleared || changed) {
    RefreshLoadout();
    SendToCompanion({2});
  }
  RefreshStatus();
}

void SpectatePanelView::RefreshStatus() {
  if (!target_) {
    UIHelper::SetShownByScale(healthRoot_, false);
    armourBar_->SetShown(false);
    return;
  }
  battle::IBattleParticipant* player = target_->player;
  const std::pair<int32_t, int32_t> values = player ? player->GetValues() : std::pair<int32_t, int32_t>{0, 0};
  // Negative values are cut to 0 before the cast, since -5 as uint32_t would be 4294967291. Both
  // bars are measured against the same maximum m.
  const uint32_t h = static_cast<uint32_t>(std::max(0, values.first));
  const uint32_t a = static_cast<uint32_t>(std::max(0, values.second));
  const uint32_t m = player ? static_cast<uint32_t>(std::max(0, player->GetValueMaximum())) : 0;
  healthBar_->Reset(h, m, kSegments, true, true);
  healthBar_->SetValue(h, m, true);
  UIHelper::SetShownByScale(healthRoot_, true);
  if (a > 0) {
    armourBar_->SetValue(a, m);
    armourBar_->SetShown(true);
  } else {
    armourBar_->SetShown(false);
  }
}

void SpectatePanelView::RefreshLoadout() {
  if (!target_) {
    loadout_->SetShown(false);
    return;
  }
  battle::BattleSession* session = Session();
  battle::IBattleCharacter* character = session ? session->FindCharacter(target_->playerIndex) : nullptr;
  std::shared_ptr<ILoadoutCharacter> reader = LoadoutCharacterOf(character);
  if (!reader || !reader->GetSpawnInfo()) {
    // The watched mate has no character yet: nothing to show (the text raised an error here).
    Log::Error("spectate panel: no character for the watched player " + std::to_string(target_->playerIndex));
    loadout_->SetShown(false);
    return;
  }
  // The panel is bound once to one snapshot object; later targets refill that object in place, so
  // the binding stays valid.
  if (!snapshot_) {
    snapshot_ = LoadoutSnapshot::Create(reader, 1);
    loadout_->Bind(snapshot_);
  } else {
    snapshot_->Init(reader, 1);
  }
  loadout_->SetShown(true);
  loadout_->RefreshAll();
  ++g_loadoutsShown;
  Log::Info("spectate panel: the loadout of the watched player " + std::to_string(target_->playerIndex));
}

int SpectatePanelView::LoadoutsShown() { return g_loadoutsShown; }

void SpectatePanelView::Tick() {
  UpdateSlots();
  loadout_->Update();
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
    const int32_t area = context->GetAreaId();
    if (area != lastAreaId_) {
      // Stored before the name is looked up, so an area without a name is tried once and the text
      // keeps the previous area's name.
      lastAreaId_ = area;
      if (const std::optional<std::string> name = AreaNameOf(area)) areaText_->SetText(*name);
    }
  }
  if (destroyed_) {
    bool destroyed = false;
    battle::BattleSession* session = Session();
    battle::IFocusTarget* focus = session ? session->GetFocusTarget() : nullptr;
    // A dynamic_cast of a null focus gives null, so with no session or no focus both branches are
    // skipped and the mark is turned off.
    if (auto* item = dynamic_cast<battle::ISceneItem*>(focus)) {
      destroyed = item->IsDestroyed();
    } else if (auto* prop = dynamic_cast<battle::IViewingProp*>(focus)) {
      destroyed = prop->IsDestroyed();
    }
    if (destroyed_->activeSelf() != destroyed) destroyed_->SetActive(destroyed);
  }
  if (Now() > broadcastAt_) {
    // Setting the time to the largest float first makes this a single shot, even if a listener
    // leads back here. A panel shown at 40 broadcasts on the first Tick after 55, and the next
    // OnShow arms it again.
    broadcastAt_ = std::numeric_limits<float>::max();
    EventMessenger::Broadcast<int>(EventIds::At(kBroadcastEvent), 1);
  }
}

}  // namespace kestrel::ui
