/*
 * Listens to six events of the active battle context and polls the local agent every frame,
 * turning both into hint center calls. OnBindControls binds the handlers, OnAddListeners
 * subscribes them and OnDestroying removes them again. Feed entries become scrolling lines, while
 * phase, timer and result events pick fixed hint ids. WatchStates works by comparing with
 * remembered values: lastState_ for a local player on team 2, lastAlert_ for other teams, so a
 * hint appears on a change and not on every frame. Everything shown goes through the handler that
 * the view registers, switches on and off, and finally releases.
 */
#include "ui/battle/BattleNoticeView.h"

#include <cmath>
#include <functional>
#include <stdexcept>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/DelayedCall.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/setup_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/ui/Graphic.h"
#include "net/lobby/ConnectionHolder.h"
#include "ui/battle/BattleNoticeHints.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/hints/HintCenter.h"
#include "ui/panels/hints/HintEntities.h"
#include "ui/panels/hints/HintHandlers.h"

namespace kestrel::ui {

namespace {
// The handler is registered under this type, so clearing and group hiding must name the same one
// to reach its hints.
constexpr int kHandlerType = 0;
constexpr int kAlertGroup = 12;
constexpr int kAlertState = 3;

battle::BattleContext* Context() { return battle::ActiveBattle::GetContext(); }

std::optional<int32_t> Phase() {
  battle::BattleContext* context = Context();
  return context ? context->GetPhase() : std::nullopt;
}

void ShowHint(int id) { HintCenter::Show(id); }

// Null when the battle has no character with that index; NameOf and TeamColour both accept that
// null.
const battle::CharacterSpawnInfo* SpawnOf(uint8_t playerIndex) {
  battle::IBattleCharacter* character = battle::BattleSession::GetCharacterById(playerIndex);
  return character ? character->GetSpawnInfo() : nullptr;
}

// Only team 1 gets the first colour. A missing spawn record falls into the second one, beside an
// empty name.
HintColour TeamColour(const battle::CharacterSpawnInfo* spawn) {
  return spawn && spawn->GetTeamId() == 1 ? BattleNoticeView::kTeamOneColour : BattleNoticeView::kTeamTwoColour;
}

std::string NameOf(const battle::CharacterSpawnInfo* spawn) { return spawn ? spawn->GetDisplayName() : std::string(); }

battle::IBattleCharacter* CharacterOf(battle::IBattleAgent* agent) { return agent ? agent->GetCharacter() : nullptr; }

// One countdown callback for every view.
const std::function<void()>& Countdown() {
  // The lambda captures nothing, so a delayed call still pending when a view is destroyed touches
  // none of its members.
  static const std::function<void()> callback = [] {
    battle::BattleContext* context = Context();
    // The call fires seconds after it was scheduled, so the session and phase are checked again;
    // if phase 1 has ended by then, no countdown shows.
    if (!context || !context->GetSession() || context->GetPhase() != 1) return;
    Log::InfoFormat("battle notice: the preparation's countdown shows from {0} s", std::lround(context->GetRemainingTime()));
    // The time is read afresh instead of assuming five seconds, so the hint starts from what the
    // clock says now.
    HintCenter::ShowDynamic(63, std::nullopt, context->GetRemainingTime());
  };
  return callback;
}
}  // namespace

const std::array<const char*, 6>& BattleNoticeView::PreloadedSprites() {
  static const std::array<const char*, 6> sprites{
      "ui/hints/icons/icon_blast", "ui/hints/icons/icon_fall",   "ui/hints/icons/icon_kill",
      "ui/hints/icons/icon_entry", "ui/hints/icons/icon_assist", "ui/hints/icons/icon_down"};
  return sprites;
}

void BattleNoticeView::OnBindControls() {
  for (const char* sprite : PreloadedSprites()) GetAssets().Load<engine::Sprite>(sprite);
  // The handlers must be bound before the first Subscribe call, since Add and Remove both take
  // these members.
  notice_ = decltype(notice_)::Bind<&BattleNoticeView::OnNotice>(*this);
  request_ = decltype(request_)::Bind<&BattleNoticeView::OnRequest>(*this);
  phase_ = decltype(phase_)::Bind<&BattleNoticeView::OnPhaseChanged>(*this);
  timing_ = decltype(timing_)::Bind<&BattleNoticeView::OnPhaseTiming>(*this);
  playerNotice_ = decltype(playerNotice_)::Bind<&BattleNoticeView::OnPlayerNotice>(*this);
  result_ = decltype(result_)::Bind<&BattleNoticeView::OnResult>(*this);
  // Removing first means that the later Subscribe(true) starts without these handlers on the
  // context.
  Subscribe(false);
  handler_ = std::make_shared<GroupHintHandler>(BindChild(gameObject()->transform(), kHintCanvasPath));
  HintCenter::RegisterHandler(handler_, kHandlerType, true);
}

// One list serves both directions, so an event added here is also removed. Without an active
// context the call does nothing.
void BattleNoticeView::Subscribe(bool on) {
  battle::BattleContext* context = Context();
  if (!context) return;
  auto apply = [on](auto& event, const auto& handler) {
    if (on) {
      event.Add(handler);
    } else {
      event.Remove(handler);
    }
  };
  apply(context->FeedEntryAdded, notice_);
  apply(context->NoticeRequested, request_);
  apply(context->PhaseChanged, phase_);
  apply(context->PhaseTimerChanged, timing_);
  apply(context->PlayerNoticed, playerNotice_);
  apply(context->ResultReported, result_);
}

void BattleNoticeView::OnAddListeners() { Subscribe(true); }

void BattleNoticeView::OnInit() { Init(); }

// Takes a first reading of team and agent, either of which may not exist yet. WatchStates reads
// the team again when the local agent changes; until a team is known it is 0.
void BattleNoticeView::Init() {
  BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  localTeam_ = info ? info->GetLocalTeamId() : 0;
  battle::BattleContext* context = Context();
  localAgent_ = context ? context->GetLocalAgent() : nullptr;
}

void BattleNoticeView::OnShow(const std::any& data) {
  BaseView::OnShow(data);
  if (handler_) handler_->SetEnabled(true);
  // An empty value equals neither true nor false, so the next alert check acts whatever it finds
  // and brings the hint in line with the battle.
  lastAlert_.reset();
}

void BattleNoticeView::OnUpdate() {
  BaseView::OnUpdate();
  if (handler_) handler_->Update();
  WatchStates();
}

void BattleNoticeView::OnHide() {
  BaseView::OnHide();
  if (handler_) handler_->SetEnabled(false);
}

void BattleNoticeView::OnDestroying() {
  BaseView::OnDestroying();
  Subscribe(false);
  if (handler_) {
    // The handler is disabled before it is released; handler_ itself stays set, as handler() may
    // still be asked for it.
    handler_->SetEnabled(false);
    handler_->Release();
  }
}

void BattleNoticeView::OnMessage(BaseView* /*sender*/, const ViewArgs& args) {
  if (args.empty()) throw std::out_of_range("battle notice view: a message needs its code");
  // The code must be stored as an int: another type makes any_cast throw. Codes other than 0 are
  // ignored.
  if (std::any_cast<int>(args[0]) != 0) return;
  HintCenter::ClearHints(kHandlerType);
  active_ = false;
}

std::string BattleNoticeView::CauseIcon(const battle::BattleNotice& notice, bool& fromRow) const {
  fromRow = false;
  // Sets fromRow only when a row supplies a non-empty icon name, so a fallback to the default icon
  // leaves it false.
  auto iconOf = [&fromRow](const config::EquipmentRow* row) -> std::string {
    if (!row || row->GetIconName().empty()) return kDefaultIcon;
    fromRow = true;
    return row->GetIconName();
  };
  switch (notice.subKind) {
    case 5: return kBlastIcon;
    case 3: return kFallIcon;
    case 4: {
      // Cause 4 has no item to look up, so a fixed equipment row supplies its icon.
      auto equipment = config::ConfigTables::GetEquipmentTable();
      return iconOf(equipment ? equipment->GetRow(kCauseFourRow) : nullptr);
    }
    default: {
      // For other causes the notice's value is a packed id whose slot part selects the item among
      // those the killer carries. A killer who is gone, is not a Character or has nothing in that
      // slot gives the default icon.
      const uint16_t slot = static_cast<uint16_t>(PackedIdUtil::GetSlot(static_cast<uint64_t>(notice.value)));
      auto* killer = dynamic_cast<character::Character*>(battle::BattleSession::GetCharacterById(notice.byteA));
      const character::Equipment* item = killer ? killer->GetItem(slot) : nullptr;
      if (!item) return kDefaultIcon;
      return iconOf(item->GetConfig());
    }
  }
}

void BattleNoticeView::OnNotice(const battle::BattleNotice& notice, const std::any& flag) {
  // Only a bool holding true suppresses the line. The pointer form of any_cast gives null for an
  // empty or different value, so such a notice is still shown.
  if (const bool* set = std::any_cast<bool>(&flag); set && *set) return;
  const battle::CharacterSpawnInfo* first = SpawnOf(notice.byteA);
  auto rowText = [](int id) {
    auto hints = config::ConfigTables::GetHintTable();
    const config::HintRow* row = hints ? hints->GetRow(id) : nullptr;
    return row ? HintCenter::GetHintText(*row) : std::string();
  };
  switch (notice.kind) {
    case 1:
    case 2:
    case 4: {
      ScrollTTTextItemEntityData line;
      // The id picks both the line and its row text: kinds 1 and 2 keep their number, while kind 4
      // uses 3, because kind 3 is the kill line below with id 28. A missing row leaves the text
      // empty but the line still shows.
      line.Id = notice.kind == 4 ? 3 : notice.kind;
      line.Text1 = NameOf(first);
      line.Text1Color = TeamColour(first);
      line.Text2 = rowText(line.Id);
      line.Text2Color = HintColour{1, 1, 1, 1};
      HintCenter::ShowRequest(line, false);
      return;
    }
    case 3: {
      const battle::CharacterSpawnInfo* second = SpawnOf(notice.byteB);
      ScrollTITTextItemEntityData line;
      line.Id = 28;
      line.Text1 = NameOf(first);
      line.Text1Color = TeamColour(first);
      line.Text2 = NameOf(second);
      line.Text2Color = TeamColour(second);
      // CauseIcon fills MirrorIcon through its reference parameter: true for an icon taken from an
      // equipment row, false for the built-in ones.
      line.IconName = CauseIcon(notice, line.MirrorIcon);
      Log::InfoFormat("kill feed: {0} [{1}] {2}", line.Text1, line.IconName, line.Text2);
      HintCenter::ShowRequest(line, false);
      return;
    }
    default: return;
  }
}

void BattleNoticeView::OnRequest(const battle::BattleHintRequest& request) {
  const BattleNotice notice = BattleNotice::FromRequest(request);
  // This test only decides on the log line. Present runs regardless, because kind 12 has hint id 0
  // and still has a group to hide.
  if (notice.state == BattleNotice::kShownState && notice.HintId() != 0) {
    Log::Info("battle notice: a request of kind " + std::to_string(notice.kind) + " shows hint " +
              std::to_string(notice.HintId()));
  }
  BattleNotice::Present(request, localTeam_);
}

void BattleNoticeView::OnPlayerNotice(const int32_t& playerIndex, const std::any& object) {
  battle::BattleContext* context = Context();
  if (!context) return;
  battle::BattleNotice notice;
  notice.kind = battle::BattleNotice::kViewKind;
  // The feed carries player indices as one byte, so the index must lie within 0 to 255; 258 would
  // name player 2.
  notice.byteA = static_cast<uint8_t>(playerIndex);
  Log::Info("battle notice: a line naming player " + std::to_string(playerIndex));
  context->RaiseFeedEntry(notice, object);
}

void BattleNoticeView::OnPhaseChanged(const std::optional<int32_t>& previous, const std::optional<int32_t>& current) {
  // An empty previous phase means the battle has just entered its first one. Other changes than
  // none to 1 and 1 to 2 show nothing.
  if (!previous && current == 1) {
    ShowHint(4);
  } else if (previous == 1 && current == 2) {
    ShowHint(5);
    battle::BattleContext* context = Context();
    battle::BattleSession* session = context ? context->GetSession() : nullptr;
    const bool mode = session && session->GetModeOption();
    // Team 1 gets hint 13 with the mode option and 84 without it or without a session; other teams
    // get 15.
    ShowHint(localTeam_ == 1 ? (mode ? 13 : 84) : 15);
  }
}

void BattleNoticeView::OnPhaseTiming() {
  battle::BattleContext* context = Context();
  if (!context || context->GetPhase() != 1) return;
  const float remaining = context->GetRemainingTime();
  // With 30 seconds left the callback is scheduled 25 seconds ahead. At five or less there is no
  // lead time, so none is scheduled.
  if (remaining <= kCountdownLead) return;
  battle::DelayedCall::Run(Countdown(), remaining - kCountdownLead);
}

void BattleNoticeView::OnResult(const int32_t& resultCode) {
  // Results count only during phase 2; an unknown phase compares unequal and returns too.
  if (Phase() != 2) return;
  Log::Info("battle notice: the round's result " + std::to_string(resultCode));
  switch (resultCode) {
    case 3: ShowHint(19); return;
    case 2: ShowHint(18); return;
    // Code 1 depends on the side: team 2 sees hint 17, team 1 sees 16, and a team not yet known
    // sees none.
    case 1:
      if (localTeam_ == 2) ShowHint(17);
      if (localTeam_ == 1) ShowHint(16);
      return;
    default: return;
  }
}

void BattleNoticeView::WatchStates() {
  if (!active_) return;
  // The heads-up views open before the battle makes the local agent, and a death makes a new one:
  // the watch follows whichever agent the context holds now.
  // A new agent starts from the construction state, so its first change shows its hint even when
  // the old agent ended in the same state; its team is read once.
  battle::BattleContext* current = Context();
  battle::IBattleAgent* agent = current ? current->GetLocalAgent() : nullptr;
  if (agent != localAgent_) {
    localAgent_ = agent;
    lastState_ = kInitialState;
    if (agent) {
      if (BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo()) localTeam_ = info->GetLocalTeamId();
    }
  }
  if (!localAgent_) return;
  if (localTeam_ == 2) {
    battle::IBattleCharacter* own = CharacterOf(localAgent_);
    // Without a character lastState_ is left alone, so the comparison resumes from it once one
    // exists.
    if (!own) return;
    const int v = own->GetStateValue();
    if (v == lastState_) return;
    battle::BattleContext* context = Context();
    // A change from state 1 to 2 raises a request in shown state 2 with code 5, which HintId maps
    // to hint 11 with the value 2.0.
    if (lastState_ == 1 && v == 2 && context) {
      battle::BattleHintRequest request;
      request.kind = 2;
      request.code = 5;
      request.value = 2.0f;
      context->RaiseNotice(request);
    } else if (lastState_ == 2 && v == 3 && context) {
      battle::BattleHintRequest request;
      request.kind = 2;
      request.code = 1;
      request.flag = 1;
      context->RaiseNotice(request);
    } else if ((lastState_ == 2 || lastState_ == 3) && v == 1) {
      HintCenter::HideGroup(kHandlerType, kAlertGroup);
    }
    // The state is recorded even for changes without a hint, such as 1 to 3; otherwise the same
    // change would be examined again next frame.
    lastState_ = v;
    return;
  }
  if (!battle::BattleManager::GetInstance()) return;
  battle::BattleContext* context = Context();
  // For other teams the alert is on while at least one unblocked team 2 character is in state 3,
  // so one match ends the search.
  bool alert = false;
  if (context) {
    for (const auto& [id, agent] : context->GetPlayers()) {
      battle::IBattleCharacter* c = CharacterOf(agent);
      if (c && c->GetTeamId() == 2 && c->GetStateValue() == kAlertState && !c->IsBlocked()) {
        alert = true;
        break;
      }
    }
  }
  // Hint 20 is requested once when the alert begins, and its group hidden once when the last such
  // character leaves that state.
  if (lastAlert_ == alert) return;
  if (alert) {
    ShowHint(20);
  } else {
    HintCenter::HideGroup(kHandlerType, kAlertGroup);
  }
  lastAlert_ = alert;
}

}  // namespace kestrel::ui
