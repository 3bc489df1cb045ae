/*
 * Feeds battle data into two views. ScenePictureView loads the map row's picture and, for a local
 * player not on team 2, listens for phase 2 to open the follow-up view and hide itself.
 * StatusWidgetView clones its template around a status object, which comes from the shared source
 * at OnInit or from the parameter of OnShow, and a later status replaces the earlier widget.
 * PhaseClockStatus is one such status and reads the active context anew at each call.
 */
#include "ui/battle/BattleStatusViews.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "config/tables/MapRules.h"
#include "config/tables/map_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "core/Log.h"
#include "net/lobby/ConnectionHolder.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "ui/panels/base/ControlBinding.h"

namespace kestrel::ui {

namespace {
// One source is shared by all status views. It is read in OnInit, so setting it later affects only
// views initialised afterwards.
StatusWidgetView::StatusSource& Source() {
  static StatusWidgetView::StatusSource source;
  return source;
}
}  // namespace

// ---- the phase clock

std::string PhaseClockStatus::GetStatusText() const {
  const battle::BattleContext* context = battle::ActiveBattle::GetContext();
  const float left = context ? context->GetRemainingTime() : 0.0f;
  // Rounding up keeps "0:00" for a clock that has run out: 61.2 seconds gives 62, shown as "1:02".
  // The cap of 359999 keeps the conversion to int in range and the text, at most "5999:59", within
  // the buffer; NaN and infinity give 0.
  const int seconds = left > 0 && std::isfinite(left) ? static_cast<int>(std::ceil(std::min(left, 359999.0f))) : 0;
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
  return text;
}

float PhaseClockStatus::GetProgress() const {
  const battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return 0;
  const float duration = context->GetPhaseDuration();
  const float left = context->GetRemainingTime();
  // Written as a negated comparison so that a NaN duration is rejected along with zero and
  // negative ones. With 15 of 60 seconds left the result is 0.25.
  if (!(duration > 0) || !std::isfinite(left)) return 0;
  return std::clamp(left / duration, 0.0f, 1.0f);
}

// ---- status widget

BattleStatusWidget::BattleStatusWidget(std::shared_ptr<const IBattleStatus> status, engine::Ref<engine::GameObject> widget)
    : status_(std::move(status)), widget_(std::move(widget)) {}

// A missing text or fill child leaves its reference null and Update skips it, so a template may
// have just one of them.
void BattleStatusWidget::Start() {
  const engine::Ref<engine::Transform> t = widget_ ? widget_->transform() : nullptr;
  if (engine::Ref<engine::Transform> text = t ? t->Find(kTextPath) : nullptr) {
    text_ = text->gameObject()->GetComponent<engine::Text>();
  }
  if (engine::Ref<engine::Transform> fill = t ? t->Find(kFillPath) : nullptr) {
    fill_ = fill->gameObject()->GetComponent<engine::Image>();
  }
  // StatusWidgetView switches its template off, so the widget made from it is switched on here.
  if (widget_) widget_->SetActive(true);
  // Fills the widget at once, since the view's own updates may not have begun yet.
  Update();
}

void BattleStatusWidget::Update() {
  if (!status_) return;
  if (text_) text_->SetText(status_->GetStatusText());
  if (fill_) fill_->SetFillAmount(status_->GetProgress());
}

// Clearing widget_ makes a second call do nothing. Both callers discard this object right after,
// so Update does not follow.
void BattleStatusWidget::Release() {
  if (widget_) engine::Object::Destroy(widget_.get());
  widget_ = nullptr;
}

// ---- scene picture

ScenePictureView::ScenePictureView() { SetName(kPrefabName); }

void ScenePictureView::OnBindControls() {
  picture_ = BindChild<engine::Image>(gameObject()->transform(), kPicturePath);
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  const config::ConfigRow54* row = session ? session->GetRow54() : nullptr;
  if (!row) {
    // Without the scene's row the prefab's picture stays.
    Log::Error("scene picture: the battle has no map row; the prefab's picture stays");
    return;
  }
  const std::optional<std::string> path = config::MapPicturePath(*row, row->GetPictureName());
  // A row without a picture path, or a sprite that fails to load, also leaves the prefab's picture
  // in place.
  if (!path) return;
  if (engine::Ref<engine::Sprite> sprite = GetAssets().Load<engine::Sprite>(*path)) picture_->SetSprite(sprite);
}

void ScenePictureView::OnAddListeners() {
  const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  // Team 2 gets no phase handler, so this class does not take the picture down for it. Missing
  // session info counts as not being on team 2.
  if (info && info->GetLocalTeamId() == 2) return;
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return;
  // The handler captures this view, so it must be off the event before the view goes; OnDestroying
  // sees to that.
  phase_ = decltype(phase_)([this](const std::optional<int32_t>&, const std::optional<int32_t>& phase) {
    OnPhaseChanged(phase);
  });
  context->PhaseChanged.Add(phase_);
  subscribed_ = context;
}

void ScenePictureView::RemoveHandler() {
  // The stored pointer is only compared until it proves to be the active context. If the battle
  // has moved on, the old context may be gone and is not touched.
  if (subscribed_ && battle::ActiveBattle::GetContext() == subscribed_) subscribed_->PhaseChanged.Remove(phase_);
  subscribed_ = nullptr;
}

void ScenePictureView::OnDestroying() {
  BaseView::OnDestroying();
  RemoveHandler();
}

void ScenePictureView::OnPhaseChanged(const std::optional<int32_t>& phase) {
  // A cleared subscribed_ marks the hand-over as done, so the follow-up view is opened once per
  // subscription.
  if (phase != 2 || !subscribed_) return;
  ViewCommands::Open(kFollowUpView, 0, std::any(ViewArgs{}));
  RemoveHandler();
  ViewManager::GetInstance().Hide<ScenePictureView>();
}

// ---- status widget view

void StatusWidgetView::SetStatusSource(StatusSource source) { Source() = std::move(source); }

StatusWidgetView::StatusWidgetView() { SetName(kPrefabName); }

void StatusWidgetView::OnBindControls() {
  const engine::Ref<engine::Transform> root = gameObject()->transform();
  container_ = BindChild(root, kContainerPath);
  // The template child must exist, as it is used straight away; it stays hidden and serves only
  // for cloning.
  template_ = BindChild(root, kTemplatePath)->gameObject();
  template_->SetActive(false);
}

void StatusWidgetView::OnInit() {
  if (Source()) {
    if (std::shared_ptr<const IBattleStatus> status = Source()()) Build(status);
  }
}

void StatusWidgetView::OnShow(const std::any& data) {
  std::shared_ptr<const IBattleStatus> status;
  // any_cast matches the exact type, so a caller must pass a shared_ptr to const IBattleStatus,
  // directly or as the first argument. A pointer to a derived status is ignored, and a widget
  // built in OnInit then stays.
  if (const auto* s = std::any_cast<std::shared_ptr<const IBattleStatus>>(&data)) status = *s;
  if (const auto* args = std::any_cast<ViewArgs>(&data); args && !args->empty()) {
    if (const auto* s = std::any_cast<std::shared_ptr<const IBattleStatus>>(&(*args)[0])) status = *s;
  }
  if (status) Build(status);
}

void StatusWidgetView::OnUpdate() {
  BaseView::OnUpdate();
  const battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // Until GetOptionalInt yields something, the widget keeps the text and fill that Start wrote.
  if (widget_ && context && context->GetOptionalInt()) widget_->Update();
}

void StatusWidgetView::OnDestroying() {
  BaseView::OnDestroying();
  if (widget_) widget_->Release();
  widget_.reset();
}

// Needs the container and template from OnBindControls. The former widget is released before being
// replaced, so the view holds one at a time.
void StatusWidgetView::Build(std::shared_ptr<const IBattleStatus> status) {
  engine::Ref<engine::GameObject> instance = engine::Object::Instantiate(template_);
  instance->transform()->SetParent(container_, true);
  // Set after SetParent so that this is the scale the widget ends up with under the container.
  instance->transform()->SetLocalScale({1, 1, 1});
  if (widget_) widget_->Release();
  widget_ = std::make_unique<BattleStatusWidget>(std::move(status), instance);
  widget_->Start();
  Log::Info("status widget: built for the battle's status");
}

}  // namespace kestrel::ui
