/*
 * Binds the bar's parts by child path and sets everything fixed for the battle in OnBindControls:
 * which emblem and colours a side gets, and which look an entry shows. The lookup helpers turn a
 * missing child into a null reference, so an incomplete prefab leaves parts unbound. After that,
 * OnUpdate changes just the time text, and only when the whole second differs from the last one
 * written.
 */
#include "ui/battle/TeamRosterBarView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "config/tables/battle_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "net/lobby/ConnectionHolder.h"
#include "ui/UIHelper.h"
#include "ui/framework/UIColors.h"
#include "world/RuntimeOptions.h"

namespace kestrel::ui {

namespace {
// Null in, null out, so lookups can be chained without a check at each level.
engine::Ref<engine::Transform> ChildOf(const engine::Ref<engine::Transform>& t, const char* name) {
  return t ? t->Find(name) : nullptr;
}
template <class T>
engine::Ref<T> ComponentOf(const engine::Ref<engine::Transform>& t, const char* name) {
  engine::Ref<engine::Transform> c = ChildOf(t, name);
  return c ? c->gameObject()->GetComponent<T>() : nullptr;
}
void Deactivate(const engine::Ref<engine::Image>& image) {
  if (image) image->gameObject()->SetActive(false);
}
void Activate(const engine::Ref<engine::Image>& image) {
  if (image) image->gameObject()->SetActive(true);
}
void Paint(const engine::Ref<engine::Image>& image, engine::Color c) {
  if (image) image->SetColor(c);
}
engine::Color WithAlpha(engine::Color c, float a) {
  c.a = a;
  return c;
}
}  // namespace

void RosterBarEntry::Init() {
  leftPart_ = object_->transform()->Find(kLeftPart);
  rightPart_ = object_->transform()->Find(kRightPart);
}

TeamRosterBarView::TeamRosterBarView() { SetName(kPrefabName); }

// Leaves both emblems off; OnBindControls switches one on per block, so that choice has to come
// after both blocks are bound.
void TeamRosterBarView::BindBlock(const engine::Ref<engine::Transform>& block, engine::Ref<engine::Image>& a,
                                  engine::Ref<engine::Image>& b, engine::Ref<engine::Image>& header,
                                  engine::Ref<engine::Text>& score) {
  a = ComponentOf<engine::Image>(block, kEmblemAPath);
  b = ComponentOf<engine::Image>(block, kEmblemBPath);
  header = ComponentOf<engine::Image>(block, kHeaderPath);
  Deactivate(a);
  Deactivate(b);
  score = ComponentOf<engine::Text>(block, kScorePath);
}

void TeamRosterBarView::BindRow(const engine::Ref<engine::Transform>& row, bool left,
                                std::array<std::unique_ptr<RosterBarEntry>, kEntries>& entries) {
  for (int i = 0; i < kEntries; ++i) {
    engine::Ref<engine::Transform> slot = ChildOf(row, (kEntryPrefix + std::to_string(i)).c_str());
    // A missing slot leaves its array element null and keeps the other indices in place.
    if (!slot) continue;
    auto entry = std::make_unique<RosterBarEntry>(slot->gameObject(), left);
    entry->Init();
    // Both looks exist under a slot; scale shows the one for this side.
    if (entry->leftPart()) UIHelper::SetShownByScale(entry->leftPart(), left);
    if (entry->rightPart()) UIHelper::SetShownByScale(entry->rightPart(), !left);
    entries[i] = std::move(entry);
  }
}

void TeamRosterBarView::OnBindControls() {
  engine::Ref<engine::Transform> bar = ChildOf(GetTransform()->transform(), kBarPath);
  engine::Ref<engine::Transform> panel = ChildOf(bar, kPanelPath);
  timeText_ = ComponentOf<engine::Text>(panel, kTimePath);

  BindBlock(ChildOf(panel, kLeftBlockPath), leftEmblemA_, leftEmblemB_, leftHeader_, leftScoreText_);
  engine::Ref<engine::Transform> right = ChildOf(panel, kRightBlockPath);
  rightBlock_ = right ? engine::RectTransform::Of(right->gameObject()) : nullptr;
  BindBlock(right, rightEmblemA_, rightEmblemB_, rightHeader_, rightScoreText_);
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  const config::BattleModeRow* mode = session ? session->GetBattleModeRow() : nullptr;
  // Hidden after binding, so the block's references stay valid. Without a session or mode row it
  // stays shown.
  if (right && mode && mode->GetColumn12() == 0) UIHelper::SetShownByScale(right, false);

  engine::Ref<engine::Transform> leftRow = ChildOf(bar, kLeftRowPath);
  // At level 2 or above entryWidth_ keeps its 0.
  if (world::RuntimeOptions::Level() < 2) {
    if (engine::Ref<engine::Transform> first = ChildOf(leftRow, (std::string(kEntryPrefix) + "0").c_str()))
      entryWidth_ = engine::RectTransform::Of(first->gameObject())->sizeDelta().x;
  }
  BindRow(leftRow, true, leftEntries_);
  BindRow(ChildOf(bar, kRightRowPath), false, rightEntries_);

  const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  const int side = info ? info->GetSide() : 0;
  // The blocks show opposite letters: side 1 gives A on the left and B on the right, and any other
  // value, including the 0 used without session info, gives B and A.
  Activate(side == 1 ? leftEmblemA_ : leftEmblemB_);
  Activate(side == 1 ? rightEmblemB_ : rightEmblemA_);

  firstHeader_ = ComponentOf<engine::Image>(bar, kFirstHeaderPath);
  secondHeader_ = ComponentOf<engine::Image>(bar, kSecondHeaderPath);
  // Colours follow the colour side, which is read separately from the side that picks the emblems.
  // Without session info the left is red.
  const bool blueLeft = (info ? info->GetColourSide() : 0) == 1;
  const engine::Color blue = WithAlpha(UIColors::PrimaryBlue, kBarHeaderAlpha);
  const engine::Color red = WithAlpha(UIColors::AlertRed, kBarHeaderAlpha);
  Paint(firstHeader_, blueLeft ? blue : red);
  Paint(secondHeader_, blueLeft ? red : blue);
  Paint(leftHeader_, blueLeft ? UIColors::MutedBlue : UIColors::AlertRed2);
  Paint(rightHeader_, blueLeft ? UIColors::AlertRed2 : UIColors::MutedBlue);
}

void TeamRosterBarView::OnUpdate() {
  BaseView::OnUpdate();
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context || !timeText_) return;
  // Rounding up keeps 00:01 on screen until the time has run out: 59.2 shows 01:00, 0.1 shows
  // 00:01, and anything below zero shows 00:00.
  const int seconds = std::max(0, static_cast<int>(std::ceil(context->GetRemainingTime())));
  if (seconds == lastSeconds_) return;
  lastSeconds_ = seconds;
  char text[16];
  // Minutes may exceed two digits (6000 seconds gives 100:00); even the largest int needs 12 bytes
  // with its terminator.
  std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
  timeText_->SetText(text);
}

}  // namespace kestrel::ui
