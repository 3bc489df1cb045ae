/*
 * Connects the battle's participants to the scoreboard's items and keeps clock, counters and marks
 * current. OnBindControls must run first, since it creates the items that FillTeams hands players
 * to and that updates walk through. From then on the items poll their participant on every update,
 * while reveals arrive as context events and activity arrives through OnMessage. Items cache what
 * they last drew, so bars and indicator are touched only on a change. An item without a player
 * stays hidden and skips its refresh.
 */
#include "ui/battle/TeamScoreboardView.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "core/BattleSessionInfo.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "net/lobby/ConnectionHolder.h"
#include "session/AppHooks.h"
#include "ui/UIHelper.h"
#include "ui/HudHooks.h"
#include "ui/panels/base/ControlBinding.h"
#include "util/TeamRegistry.h"
#include "world/GameMain.h"

namespace kestrel::ui {

namespace {

// Indexed by team: entry 0 for team 1, entry 1 for team 2.
constexpr engine::Color kTeamColours[2] = {{0.2f, 0.55f, 1, 1}, {1, 0.4f, 0.2f, 1}};

const BattleSessionInfo* Info() { return net::ConnectionHolder::GetInstance().GetSessionInfo(); }

// The transform must not be null. A missing image throws, so a broken prefab fails while binding
// instead of at a later draw.
engine::Ref<engine::Image> ImageOf(const engine::Ref<engine::Transform>& t) {
  engine::Ref<engine::Image> image = t->gameObject()->GetComponent<engine::Image>();
  if (!image) throw ViewBindingError("scoreboard: the child '" + t->gameObject()->name() + "' has no image");
  return image;
}

// Builds the id a participant's packed id is compared with, both to find the local player and to
// match reveals.
ecs::PackedId CharacterIdOf(uint8_t playerIndex) {
  return ecs::PackedId::FromInt64(static_cast<int64_t>(PackedIdUtil::ComposeKindOwner(10, playerIndex)));
}

/// Whole-text parses that never follow the process locale (a decimal point, never a comma).
std::optional<int64_t> ParseInteger(const std::string& text) {
  int64_t v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The parse must consume the whole text: "12x" stops at the x and is refused, as are an empty
  // text and a number too large for the type.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<float> ParseFloat(const std::string& text) {
  float v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// any_cast matches exact types, so any type not listed here, such as an unsigned int, gives no
// text.
std::optional<std::string> TextOf(const std::any& value) {
  if (const auto* s = std::any_cast<std::string>(&value)) return *s;
  if (const auto* s = std::any_cast<const char*>(&value)) return std::string(*s);
  if (const auto* i = std::any_cast<int>(&value)) return std::to_string(*i);
  if (const auto* l = std::any_cast<int64_t>(&value)) return std::to_string(*l);
  if (const auto* f = std::any_cast<float>(&value)) return std::to_string(*f);
  if (const auto* d = std::any_cast<double>(&value)) return std::to_string(*d);
  return std::nullopt;
}

}  // namespace

// ---- member item

TeamMemberItem::TeamMemberItem(engine::Ref<engine::GameObject> object, bool ownTeam)
    : root_(object ? object->transform() : nullptr), ownTeam_(ownTeam) {}

// Must run before SetPlayer or Refresh, which use these references unchecked. The focus mark is
// the one optional child: it is looked up with Find, and Refresh checks it.
void TeamMemberItem::Bind() {
  iconTransform_ = BindChild(root_, kIconPath);
  icon_ = ImageOf(iconTransform_);
  stateBadge_ = BindChild(root_, kBadgePath);
  placeholderTransform_ = BindChild(root_, kPlaceholderPath);
  placeholder_ = ImageOf(placeholderTransform_);
  stateMark_ = BindChild(root_, kStateMarkPath);
  stateMarkObject_ = stateMark_->parent()->gameObject();
  focusMark_ = root_->Find(kFocusPath);
  valueBar_ = ImageOf(BindChild(root_, kValueBarPath));
  secondBarTransform_ = BindChild(root_, kSecondBarPath);
  secondBar_ = ImageOf(secondBarTransform_);
  indicator_ = BindChild(root_, kIndicatorPath);
  indicatorObject_ = indicator_->gameObject();
  activityMark_ = BindChild(root_, kActivityPath);

  // The empty bar and the hidden second bar match the zeros lastValue_ and lastSecond_ start with;
  // DrawBars skips unchanged values, so the two have to agree.
  valueBar_->SetFillAmount(0);
  UIHelper::SetShownByScale(secondBarTransform_, false);
  UIHelper::SetShownByScale(stateMark_, false);
  // The whole item stays hidden until SetPlayer shows it, which keeps unused slots invisible.
  UIHelper::SetShownByScale(root_, false);
  valueBar_->gameObject()->SetActive(ownTeam_);
  if (indicator_->childCount() > 0) indicator_->GetChild(0)->gameObject()->SetActive(false);
  indicatorShown_ = false;
}

// The pointer is kept, not owned, and read on each refresh, so the participant has to outlive its
// use here.
void TeamMemberItem::SetPlayer(battle::IBattleParticipant* player) {
  player_ = player;
  UIHelper::SetShownByScale(root_, true);
  DrawBars();
  if (player_) UIHelper::SetConfigIcon(icon_, player_->GetCharacterId());
}

void TeamMemberItem::DrawBars() {
  if (!player_) return;
  const auto [h, a] = player_->GetValues();
  const float max = static_cast<float>(static_cast<uint32_t>(player_->GetValueMaximum()));
  // Both bars share one maximum: 50 of 200 fills 0.25, and 250 of 200 is clamped to 1. A maximum
  // of 0 would divide by zero, so then any positive value counts as full and the rest as empty.
  auto fraction = [max](int32_t v) { return max == 0 ? (v > 0 ? 1.0f : 0.0f) : std::clamp(v / max, 0.0f, 1.0f); };
  if (h != lastValue_) valueBar_->SetFillAmount(fraction(h));
  if (a != lastSecond_) {
    // The second bar is for the own team and disappears at 0 instead of showing empty.
    if (ownTeam_ && a > 0) {
      secondBar_->SetFillAmount(fraction(a));
      UIHelper::SetShownByScale(secondBarTransform_, true);
    } else {
      UIHelper::SetShownByScale(secondBarTransform_, false);
    }
  }
  lastValue_ = h;
  lastSecond_ = a;
}

void TeamMemberItem::Refresh() {
  if (!player_) return;
  if (!player_->GetStateFlag()) {
    UIHelper::SetShownByScale(stateMark_, false);
  } else {
    UIHelper::SetShownByScale(stateMark_, true);
    if (indicatorShown_) {
      UIHelper::SetShownByScale(indicator_, false);
      indicatorShown_ = false;
    }
  }
  if (focusMark_) {
    idHolder_ = static_cast<uint64_t>(player_->GetPackedId().ToInt64());
    UIHelper::SetShownByScale(focusMark_, world::GameMain::GetInstance().GetAttributeTable().Get(idHolder_, kFocusKey) != 0);
  }
  // The other team's items stop here: their badge stays hidden and their bars are not redrawn
  // after SetPlayer.
  if (!ownTeam_) {
    UIHelper::SetShownByScale(stateBadge_, false);
    return;
  }
  DrawBars();
  UIHelper::SetShownByScale(stateBadge_, player_->HasBadge());
}

void TeamMemberItem::UpdateIndicator() { SetIndicator(player_ && player_->ShowsIndicator()); }

void TeamMemberItem::SetIndicator(bool shown) {
  // Called on every update for the other team, so an unchanged state returns before touching the
  // scale.
  if (shown == indicatorShown_) return;
  UIHelper::SetShownByScale(indicator_, shown);
  indicatorShown_ = shown;
}

void TeamMemberItem::SetActivityShown(bool shown) { UIHelper::SetShownByScale(activityMark_, shown); }

// Icon and placeholder are exclusive; exactly one of them is shown after this call.
void TeamMemberItem::SetRevealed(bool revealed) {
  UIHelper::SetShownByScale(iconTransform_, revealed);
  UIHelper::SetShownByScale(placeholderTransform_, !revealed);
}

// ---- view

TeamScoreboardView::TeamScoreboardView() : clockBuffer_(kClockStart) { SetName(kPrefabName); }

TeamScoreboardView::~TeamScoreboardView() = default;

void TeamScoreboardView::OnBindControls() {
  engine::Ref<engine::Transform> root = GetTransform()->transform();
  clock_ = BindChild<engine::Text>(root, kClockPath);
  firstCounter_ = BindChild<engine::Text>(root, kFirstCounterPath);
  secondCounter_ = BindChild<engine::Text>(root, kSecondCounterPath);
  const int team = Info() ? Info()->GetLocalTeamId() : 1;
  // Any team but 2, including the default without session info, takes the first colour for its own
  // frame and the second for the other.
  const int own = team == 2 ? 1 : 0;
  if (engine::Ref<engine::Transform> frame = root->Find(kOwnFramePath)) {
    if (auto image = frame->gameObject()->GetComponent<engine::Image>()) image->SetColor(kTeamColours[own]);
  }
  if (engine::Ref<engine::Transform> frame = root->Find(kOtherFramePath)) {
    if (auto image = frame->gameObject()->GetComponent<engine::Image>()) image->SetColor(kTeamColours[1 - own]);
  }
  for (int i = 0; i < kItems; ++i) {
    auto own = std::make_unique<TeamMemberItem>(BindChild(root, kOwnItemFormat + std::to_string(i))->gameObject(), true);
    own->Bind();
    own->SetRevealed(true);
    own_[static_cast<size_t>(i)] = std::move(own);
    auto other =
        std::make_unique<TeamMemberItem>(BindChild(root, kOtherItemFormat + std::to_string(i))->gameObject(), false);
    other->Bind();
    // The other team starts behind placeholders; OnRevealed lifts them one by one.
    other->SetRevealed(false);
    other_[static_cast<size_t>(i)] = std::move(other);
  }
}

void TeamScoreboardView::OnAddListeners() {
  // Both sides' events lead to the same method, which searches the other team's items, so entries
  // for the own team match nothing. The handlers are members because OnDestroying needs them again
  // for Remove.
  sideTwoHandler_ = battle::ContextEvent<battle::RevealList>::HandlerType(
      [this](const battle::RevealList& list) { OnRevealed(list); });
  sideOneHandler_ = battle::ContextEvent<battle::RevealList>::HandlerType(
      [this](const battle::RevealList& list) { OnRevealed(list); });
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
    context->SideTwoRevealed.Add(sideTwoHandler_);
    context->SideOneRevealed.Add(sideOneHandler_);
  }
}

void TeamScoreboardView::OnInit() { FillTeams(); }

void TeamScoreboardView::OnUpdate() {
  BaseView::OnUpdate();
  UpdateClock();
  RefreshItems();
}

void TeamScoreboardView::OnDestroying() {
  BaseView::OnDestroying();
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
    context->SideTwoRevealed.Remove(sideTwoHandler_);
    context->SideOneRevealed.Remove(sideOneHandler_);
  }
}

// Splits the participants by side, orders each team and hands them to the items. Without a context
// it returns and all items stay hidden.
void TeamScoreboardView::FillTeams() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return;
  const int team = Info() ? Info()->GetLocalTeamId() : 0;
  std::vector<battle::IBattleParticipant*> own, other;
  for (battle::IBattleParticipant* p : context->GetListenerList()) {
    if (!p) continue;
    (p->GetSide() == team ? own : other).push_back(p);
  }
  const ecs::PackedId local = CharacterIdOf(Info() ? Info()->GetLocalPlayerIndex() : 0);
  // The local player sorts last; otherwise larger ids first.
  std::stable_sort(own.begin(), own.end(), [local](battle::IBattleParticipant* a, battle::IBattleParticipant* b) {
    // Equal elements must compare false, or the sort's ordering requirement would be broken.
    if (a == b) return false;
    if (a->GetPackedId() == local) return false;
    if (b->GetPackedId() == local) return true;
    return a->GetPackedId().ToInt64() > b->GetPackedId().ToInt64();
  });
  std::stable_sort(other.begin(), other.end(), [](battle::IBattleParticipant* a, battle::IBattleParticipant* b) {
    return a->GetPackedId().ToInt64() > b->GetPackedId().ToInt64();
  });
  const int n = static_cast<int>(own.size());
  // Fills from the right: with three players, items 4, 3 and 2 take own[2], own[1] and own[0], and
  // items 0 and 1 stay hidden. With more than five, the front of the list is dropped, so the local
  // player at the end keeps a slot.
  for (int k = 0; k < kItems && k < n; ++k) own_[static_cast<size_t>(kItems - 1 - k)]->SetPlayer(own[static_cast<size_t>(n - 1 - k)]);
  for (size_t k = 0; k < static_cast<size_t>(kItems) && k < other.size(); ++k) other_[k]->SetPlayer(other[k]);
  Log::Info("scoreboard: " + std::to_string(std::min<size_t>(own.size(), kItems)) + " own and " +
            std::to_string(std::min<size_t>(other.size(), kItems)) + " other player(s) from the battle's player list");
  // Draws at once instead of waiting for the first update. The counters are written explicitly
  // because UpdateClock does so only when the second changes.
  UpdateClock();
  RefreshItems();
  SetCounters();
}

void TeamScoreboardView::SetCounters() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  const battle::AliveCountHolder* counts = context ? context->GetAliveCounts() : nullptr;
  if (!counts) return;
  firstCounter_->SetText(std::to_string(counts->Get().x));
  secondCounter_->SetText(std::to_string(counts->Get().y));
}

// Overwrites the first five characters and never resizes: 75 gives " 1:15", 605 gives "10:05", 42
// gives " 0:42". Negative input counts as 0, and a buffer shorter than five is left alone.
void TeamScoreboardView::WriteClock(std::string& buffer, int seconds) {
  if (seconds >= 3600 || buffer.size() < 5) return;
  if (seconds < 0) seconds = 0;
  const int m = seconds / 60;
  const int r = seconds - 60 * m;
  if (seconds < 60) {
    buffer[0] = ' ';
    buffer[1] = '0';
  } else if (m > 9) {
    buffer[0] = static_cast<char>('0' + m / 10);
    buffer[1] = static_cast<char>('0' + m % 10);
  } else {
    buffer[0] = ' ';
    buffer[1] = static_cast<char>('0' + m);
  }
  buffer[2] = ':';
  buffer[3] = static_cast<char>('0' + r / 10);
  buffer[4] = static_cast<char>('0' + r % 10);
}

void TeamScoreboardView::UpdateClock() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return;
  const float remaining = context->GetRemainingTime();
  const int s = static_cast<int>(std::ceil(remaining));
  // The work inside happens once per displayed second, not per frame: text, elapsed-time broadcast
  // and counters.
  if (s != lastShownSeconds_) {
    WriteClock(clockBuffer_, s);
    // Both times are rounded up before subtracting: a duration of 180 with 170.4 remaining shows
    // 171 and broadcasts 9.
    const int elapsed = static_cast<int>(std::ceil(context->GetPhaseDuration())) - s;
    EventMessenger::Broadcast<int>(EventIds::At(kElapsedEvent), elapsed);
    clock_->SetText(clockBuffer_);
    lastShownSeconds_ = s;
    SetCounters();
  }
  const std::optional<int32_t> phase = context->GetOptionalInt();
  // Holds for the whole second between 15 and 14 remaining, so the state is set on each update in
  // that window; both bounds are exclusive.
  if (phase && *phase == 2 && remaining > 14 && remaining < 15) HudHooks::SetMusicState(kMusicState);
}

void TeamScoreboardView::RefreshItems() {
  for (auto& item : own_) item->Refresh();
  for (auto& item : other_) {
    item->Refresh();
    item->UpdateIndicator();
  }
}

void TeamScoreboardView::OnRevealed(const battle::RevealList& list) {
  if (list.entries.empty()) return;
  util::TeamRegistry* teams = session::AppHooks::TeamRegistry();
  for (const battle::RevealEntry& entry : list.entries) {
    const ecs::PackedId id = CharacterIdOf(entry.playerIndex);
    for (auto& item : other_) {
      // The player check comes first because an empty item reports the zero id.
      if (!item->player() || item->GetObjectId() != id) continue;
      // Nothing puts the placeholder back afterwards, so a repeated reveal has no further visible
      // effect.
      item->SetRevealed(true);
      // The registry is optional; without it the icon is still revealed.
      if (teams) teams->SetIconCharacterId(item->GetPlayerUid(), item->GetConfigId());
    }
  }
}

void TeamScoreboardView::SetActivity(int64_t uid, float value) {
  // 0 stands for the local player. Without session info it stays 0 and is compared as it is.
  if (uid == 0 && Info()) uid = Info()->GetPlayerId();
  for (auto& item : own_) {
    if (item->player() && item->GetPlayerUid() == uid) item->SetActivityShown(value > 0);
  }
}

void TeamScoreboardView::OnMessage(BaseView* /*sender*/, const ViewArgs& args) {
  if (args.empty()) {
    Log::Error("scoreboard: a message without its code");
    return;
  }
  const int* code = std::any_cast<int>(&args[0]);
  // A code of another type or value is ignored without a log entry; just the empty message above
  // and malformed activity data below are reported.
  if (!code || *code != 0) return;
  // Parsed in the "C" locale whatever the player's culture; a short or unparsable message changes nothing.
  const std::optional<std::string> uidText = args.size() > 1 ? TextOf(args[1]) : std::nullopt;
  const std::optional<std::string> valueText = args.size() > 2 ? TextOf(args[2]) : std::nullopt;
  const std::optional<int64_t> uid = uidText ? ParseInteger(*uidText) : std::nullopt;
  const std::optional<float> value = valueText ? ParseFloat(*valueText) : std::nullopt;
  // Both values must parse before anything changes: 0, "42", "1.5" shows the mark of own player
  // 42, while a value of "1,5" is refused at the comma.
  if (!uid || !value) {
    Log::Error("scoreboard: a malformed activity message");
    return;
  }
  SetActivity(*uid, *value);
}

}  // namespace kestrel::ui
