/*
 * Turns enemy reveal reports into pooled screen markers, and side reveal lists into hints. A
 * report that passes the team and flag checks reaches ShowMarker, which refreshes the live marker
 * of that player index or sets up one from the pool. OnUpdate then ticks a snapshot of the active
 * list, and a marker whose Tick returns false goes back through Release. owned_ holds the marker
 * objects, while pool_, active_, ticking_ and byIndex_ share raw pointers to them, so a change to
 * one of these lists usually needs a matching change to the others.
 */
#include "ui/battle/EnemyRevealView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "core/BattleSessionInfo.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "net/lobby/ConnectionHolder.h"
#include "ui/UIHelper.h"
#include "ui/battle/HudMarkers.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/hints/HintCenter.h"
#include "world/GameMain.h"

namespace kestrel::ui {

namespace {
constexpr float kDistanceStep = 0.001f;

BattleSessionInfo* Session() { return net::ConnectionHolder::GetInstance().GetSessionInfo(); }

// Whole units, written without converting to an integer (any float is safe).
std::string DistanceText(float d) {
  // The largest float prints 39 digits, so 64 bytes hold it with sign, unit and terminator.
  // Flooring first makes 12.9 read 12m.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0fm", std::floor(d));
  return buffer;
}
}  // namespace

// ---- RevealMarker ----

RevealMarker::RevealMarker(engine::Ref<engine::GameObject> object) { SetObject(std::move(object)); }

void RevealMarker::SetObject(engine::Ref<engine::GameObject> object) {
  object_ = std::move(object);
  engine::RectTransform::Of(object_);
  rect_ = object_->transform();
  image_ = BindChild<engine::Image>(rect_, kImagePath);
  distance_ = BindChild<engine::Text>(rect_, kDistancePath);
  area_ = BindChild<engine::Text>(rect_, kAreaPath);
}

void RevealMarker::SetData(const battle::RevealReport& report) {
  position_ = report.position;
  index_ = report.playerIndex;
  // When no area name is found the label is emptied, so a reused marker does not keep the name
  // from its last report.
  area_->SetText(world::GameMain::FindAreaName(position_).value_or(std::string()));
}

void RevealMarker::Setup(const battle::RevealReport& report) {
  SetData(report);
  object_->SetName(battle::BattleSession::GetCharacterDisplayName(report.playerIndex) + kSeparator +
                   std::to_string(report.playerIndex));
  remaining_ = Seconds(report.durationMs);
  UIHelper::SetShownByScale(rect_, true);
}

void RevealMarker::Refresh(const battle::RevealReport& report) {
  SetData(report);
  // A repeat replaces the time left and does not add to it: a 2000 ms report gives 2.15 s from
  // now, however much remained.
  remaining_ = Seconds(report.durationMs);
}

bool RevealMarker::Tick(float dt) {
  // The test comes before the countdown, so the marker is still placed on the tick that takes its
  // time below zero and reports its end on the next one.
  if (remaining_ < 0) return false;
  const std::optional<float> d = HudMarkers::Place(HudMarkers::BattleCamera(), rect_, position_);
  // No distance means the marker was hidden, and the label then keeps its text. shownDistance_
  // starts at the largest float, so the first placement writes the label; later changes of 0.001
  // or less skip the text update.
  if (d && std::fabs(shownDistance_ - *d) > kDistanceStep) {
    shownDistance_ = *d;
    distance_->SetText(DistanceText(*d));
  }
  remaining_ -= dt;
  return true;
}

// shownDistance_ is left alone because the distance label keeps its text too, so the two still
// agree when the marker is reused.
void RevealMarker::Reset() {
  UIHelper::SetShownByScale(rect_, false);
  remaining_ = 0;
  position_ = {};
  index_ = 0;
  object_->SetName(kPoolName);
}

// ---- EnemyRevealView ----

EnemyRevealView::EnemyRevealView() {
  pool_.reserve(kPoolSize);
  SetName(kPrefabName);
}

void EnemyRevealView::OnBindControls() {
  container_ = BindChild(gameObject()->transform(), kContainerPath);
  template_ = BindChild(container_, kTemplatePath)->gameObject();
  for (int i = 0; i < kPoolSize; ++i) {
    RevealMarker* marker = MakeMarker();
    // Resetting hides the new marker by scale; its object stays active while it waits in the pool.
    marker->Reset();
    pool_.push_back(marker);
  }
}

RevealMarker* EnemyRevealView::MakeMarker() {
  engine::Ref<engine::GameObject> copy = engine::Object::Instantiate(template_);
  copy->SetActive(true);
  copy->transform()->SetParent(container_, false);
  copy->transform()->SetLocalScale({1, 1, 1});
  // Markers are held by pointer, so growth of owned_ leaves the raw pointers in the other
  // containers valid.
  owned_.push_back(std::make_unique<RevealMarker>(copy));
  return owned_.back().get();
}

void EnemyRevealView::OnAddListeners() {
  // The handlers are members because OnDestroying has to remove the same ones that are added here.
  sideTwo_ = decltype(sideTwo_)::Bind<&EnemyRevealView::OnSideTwoRevealed>(*this);
  sideOne_ = decltype(sideOne_)::Bind<&EnemyRevealView::OnSideOneRevealed>(*this);
  enemy_ = decltype(enemy_)::Bind<&EnemyRevealView::OnEnemyRevealed>(*this);
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
    context->SideTwoRevealed.Add(sideTwo_);
    context->SideOneRevealed.Add(sideOne_);
    context->EnemyRevealed.Add(enemy_);
  }
}

void EnemyRevealView::OnDestroying() {
  BaseView::OnDestroying();
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
    context->SideTwoRevealed.Remove(sideTwo_);
    context->SideOneRevealed.Remove(sideOne_);
    context->EnemyRevealed.Remove(enemy_);
  }
}

void EnemyRevealView::OnSideTwoRevealed(const battle::RevealList& list) {
  if (BattleSessionInfo* info = Session(); info && info->GetLocalTeamId() == 2) ShowRevealedHint(list, 0);
}

void EnemyRevealView::OnSideOneRevealed(const battle::RevealList& list) {
  if (BattleSessionInfo* info = Session(); info && info->GetLocalTeamId() == 1) ShowRevealedHint(list, 1);
}

void EnemyRevealView::ShowRevealedHint(const battle::RevealList& list, int variant) {
  // Relies on both callers having checked that the session info exists.
  const uint8_t local = Session()->GetLocalPlayerIndex();
  for (const battle::RevealEntry& entry : list.entries) {
    if (entry.playerIndex != local) continue;
    HintCenter::Show(variant == 0 ? kSideTwoHint : kSideOneHint, std::nullopt, HintCenter::kNoDuration, false,
                     {std::string()});
    // The first match ends the search, so a list naming the player twice still gives one hint.
    return;
  }
}

void EnemyRevealView::OnEnemyRevealed(const battle::RevealReport& report) {
  battle::IBattleCharacter* character = battle::BattleSession::GetCharacterById(report.playerIndex);
  if (!character) {
    // Peer data: a player the session does not know gets no marker.
    Log::Error("enemy reveal: no character for player " + std::to_string(report.playerIndex));
    return;
  }
  const battle::CharacterSpawnInfo* spawn = character->GetSpawnInfo();
  // The team in the spawn data wins over the character's own. Without session info the team test
  // is skipped and the flag alone decides.
  const int team = spawn ? spawn->GetTeamId() : character->GetTeamId();
  BattleSessionInfo* info = Session();
  if ((info && team == info->GetLocalTeamId()) || report.flag != 0) return;
  ShowMarker(report);
}

void EnemyRevealView::ShowMarker(const battle::RevealReport& report) {
  auto it = byIndex_.find(report.playerIndex);
  if (it == byIndex_.end()) {
    RevealMarker* marker = TakeMarker();
    marker->Setup(report);
    Log::Info("enemy reveal: a marker for player " + std::to_string(report.playerIndex));
    active_.push_back(marker);
    it = byIndex_.emplace(report.playerIndex, marker).first;
    dirty_ = true;
  }
  // A new marker passes through here too, which sets the same data and time again.
  it->second->Refresh(report);
}

RevealMarker* EnemyRevealView::TakeMarker() {
  // The pool size is no limit: an eleventh marker shown at once is made on demand and joins the
  // pool when released.
  if (pool_.empty()) return MakeMarker();
  RevealMarker* marker = pool_.back();
  pool_.pop_back();
  return marker;
}

RevealMarker* EnemyRevealView::MarkerOf(uint8_t index) const {
  auto it = byIndex_.find(index);
  return it == byIndex_.end() ? nullptr : it->second;
}

void EnemyRevealView::OnUpdate() {
  BaseView::OnUpdate();
  TickMarkers();
}

void EnemyRevealView::TickMarkers() {
  if (dirty_) {
    // Ticking a copy lets Release erase from active_ during the loop; the dirty flag brings the
    // change into the copy on the next update.
    ticking_ = active_;
    dirty_ = false;
  }
  if (ticking_.empty()) return;
  const float dt = engine::Time::deltaTime();
  for (IHudMarker* marker : ticking_) {
    if (!marker->Tick(dt)) Release(marker);
  }
}

void EnemyRevealView::Release(IHudMarker* marker) {
  std::erase(active_, marker);
  // Read before Reset, which sets the index to 0 and would send the lookup to the wrong entry.
  const uint8_t index = marker->GetIndex();
  marker->Reset();
  auto it = byIndex_.find(index);
  if (it != byIndex_.end()) {
    pool_.push_back(it->second);
    byIndex_.erase(it);
  }
  dirty_ = true;
}

}  // namespace kestrel::ui
