/*
 * Puts a widget over the position marks held in the mark registry. OnShow makes entries for the
 * marks already there and then subscribes for later ones; OnUpdate has every entry project its
 * mark to the screen and refresh its texts. An entry keeps the owner's number and not the mark
 * itself, so each read goes back to the registry and an entry whose mark is gone just hides.
 * Hiding or destroying the view releases the entries and the subscription.
 */
#include "ui/battle/WorldMarkerView.h"

#include <cmath>
#include <string>

#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "core/Log.h"
#include "core/NumericCast.h"
#include "engine/ComponentRegistry.h"
#include "engine/Screen.h"
#include "ui/UIHelper.h"
#include "ui/battle/HudMarkers.h"
#include "world/GameMain.h"
#include "world/game/PositionMarkers.h"

namespace kestrel::ui {

namespace {
// Can be null, so callers test the result before using it.
world::PositionMarkerRegistry* Registry() { return world::GameMain::GetInstance().GetMarkerRegistry(); }
}  // namespace

// ---- the widget

engine::Ref<engine::RectTransform> MarkerWidget::rect() { return engine::RectTransform::Of(gameObject()); }

// Looked up on each call; null when the prefab has no such child or the child has no text.
engine::Ref<engine::Text> MarkerWidget::distanceText() {
  engine::Ref<engine::Transform> t = transform()->Find(kDistancePath);
  return t ? t->gameObject()->GetComponent<engine::Text>() : nullptr;
}

engine::Ref<engine::Text> MarkerWidget::areaText() {
  engine::Ref<engine::Transform> t = transform()->Find(kAreaPath);
  return t ? t->gameObject()->GetComponent<engine::Text>() : nullptr;
}

void MarkerWidget::SetVisible(bool visible) {
  // visible_ starts true, so the first SetVisible(false) does write the scale.
  if (visible == visible_) return;
  visible_ = visible;
  UIHelper::SetShownByScale(transform(), visible);
}

void MarkerWidget::SetScale(float scale) { transform()->SetLocalScale({scale, scale, scale}); }

void RegisterMarkerWidget() { engine::ComponentRegistry::Register<MarkerWidget>("MarkerWidget"); }

// ---- the target

const world::PositionMarker* WorldMarkTarget::Mark() const {
  // The mark is fetched anew on each call, so callers should use the pointer at once and not keep
  // it.
  world::PositionMarkerRegistry* registry = disposed_ ? nullptr : Registry();
  return registry ? registry->TryGet(owner_) : nullptr;
}

bool WorldMarkTarget::IsValid() const {
  const world::PositionMarker* mark = Mark();
  // Without a camera the distance is -1, so this also turns false when there is no camera.
  return mark && mark->active && GetSignedDistance() >= 0;
}

engine::Vector3 WorldMarkTarget::GetPosition() const {
  const world::PositionMarker* mark = Mark();
  // The origin stands in for a missing mark; check IsValid first to tell the two apart.
  return mark ? mark->position : engine::Vector3{};
}

float WorldMarkTarget::GetSignedDistance() const {
  const engine::Ref<engine::Camera> cam = HudMarkers::BattleCamera();
  if (!cam) return -1;
  const engine::Vector3 p = GetPosition();
  const engine::Vector3 d = p - cam->transform()->position();
  const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // The length comes from world positions and the sign from the depth in the camera's own space. A
  // mark 3 to the right and 4 behind gives -5; one exactly level with the camera counts as in
  // front.
  return cam->transform()->InverseTransformPoint(p).z < 0 ? -distance : distance;
}

int WorldMarkTarget::GetState() const {
  const world::PositionMarker* mark = Mark();
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  if (!mark || !session) return 0;
  const float remaining = mark->expiresAt - session->GetElapsed();
  if (remaining < 0) return 0;
  // Tested before the age, so about to vanish wins over just placed. With a duration of 10 and
  // expiry at 50: at 40.5 there are 9.5 left, age 0.5, state 1; at 45 state 2; at 49 state 3; past
  // 50 state 0.
  if (remaining < 2) return 3;
  const float lifetime = Registry() ? Registry()->GetDuration() : 0;
  return lifetime - remaining < 1 ? 1 : 2;
}

// ---- the entry

void WorldMarkerEntry::Init(engine::Ref<MarkerWidget> widget, uint8_t owner, engine::Ref<engine::GameObject> root) {
  widget_ = std::move(widget);
  target_ = std::make_unique<WorldMarkTarget>(owner);
  root_ = std::move(root);
}

float WorldMarkerEntry::GetScale(float d) {
  if (d >= 25) return 0.8f;
  if (d <= 5) return 1.0f;
  // Falls by 0.01 per unit between 5 and 25, meeting both limits without a jump: 15 gives 0.9 and
  // 25 gives 0.8.
  return 1.0f - (d - 5) * 0.01f;
}

void WorldMarkerEntry::Update() {
  if (!widget_ || !target_) return;
  bool visible = false;
  const engine::Ref<engine::Camera> cam = HudMarkers::BattleCamera();
  if (cam && target_->IsValid()) {
    const engine::Vector3 p = target_->GetPosition();
    const engine::Vector3 v = cam->WorldToViewportPoint(p);
    // Viewport coordinates run from 0 to 1 across the screen, so x 0.5 on a 1920 wide screen is
    // 960. IsValid has already ruled out points behind the camera, which would project to
    // misleading places.
    widget_->transform()->SetPosition({v.x * static_cast<float>(engine::Screen::width()),
                                       v.y * static_cast<float>(engine::Screen::height()), v.z});
    const float d = target_->GetSignedDistance();
    if (engine::Ref<engine::Text> text = widget_->distanceText())
      text->SetText(std::to_string(SaturatingInt<int>(std::ceil(d))) + kUnit);
    // The distance is not negative here, and the text rounds it up: 12.3 shows as 13m.
    widget_->SetScale(GetScale(d));
    if (engine::Ref<engine::Text> area = widget_->areaText()) area->SetText(world::GameMain::FindAreaName(p).value_or(""));
    visible = true;
  }
  // Reached on the failing path too, so a mark that expires or passes behind the camera hides its
  // widget while the entry stays in the list.
  widget_->SetVisible(visible);
}

// Leaves the widget and target null, which makes a later Update return at once.
void WorldMarkerEntry::Release() {
  if (target_) target_->Dispose();
  target_.reset();
  if (widget_) engine::Object::Destroy(widget_->gameObject().get());
  widget_ = nullptr;
}

// ---- the view

WorldMarkerView::WorldMarkerView() { SetName(kPrefabName); }

void WorldMarkerView::OnShow(const std::any& data) {
  BaseView::OnShow(data);
  // The template is looked up until found, then kept for later shows. If it is missing, nothing is
  // subscribed and the next OnShow tries again.
  if (!template_) {
    engine::Ref<engine::Transform> t = GetTransform()->transform()->Find(kTemplatePath);
    template_ = t ? t->gameObject()->GetComponent<MarkerWidget>() : nullptr;
    if (!template_) {
      Log::ErrorFormat("world markers: no marker widget at {0}", kTemplatePath);
      return;
    }
    // Hidden through the helper and not through SetVisible, so the widget's visible_ stays true. A
    // clone starts with that value too, and the SetVisible(false) in OnMarkAdded therefore passes
    // the no-change test.
    UIHelper::SetShownByScale(template_->transform(), false);
  }
  world::PositionMarkerRegistry* registry = Registry();
  if (!registry) return;
  // Marks placed before the view was shown raise no added event for it, so they are taken from the
  // registry here.
  registry->ForEach([this](const world::PositionMarker& mark) { OnMarkAdded(mark); });
  // The token test keeps a repeated OnShow from subscribing twice.
  if (!addedHandler_) addedHandler_ = registry->AddMarkerAdded([this](const world::PositionMarker& m) { OnMarkAdded(m); });
}

engine::Ref<MarkerWidget> WorldMarkerView::CreateWidget() {
  engine::Ref<engine::GameObject> clone =
      engine::Object::Instantiate(template_->gameObject(), template_->transform()->parent(), false);
  return clone->GetComponent<MarkerWidget>();
}

void WorldMarkerView::OnMarkAdded(const world::PositionMarker& mark) {
  if (!template_) return;
  auto entry = std::make_unique<WorldMarkerEntry>();
  engine::Ref<MarkerWidget> widget = CreateWidget();
  // The clone starts hidden like its template; the first update shows it.
  widget->SetVisible(false);
  // Hands over the owner's number alone, so the entry does not depend on how long `mark` lives.
  entry->Init(widget, mark.owner, gameObject());
  entries_.push_back(std::move(entry));
}

void WorldMarkerView::OnUpdate() {
  BaseView::OnUpdate();
  UpdateAll();
}

void WorldMarkerView::UpdateAll() {
  for (const std::unique_ptr<WorldMarkerEntry>& entry : entries_) entry->Update();
}

void WorldMarkerView::OnHide() {
  BaseView::OnHide();
  Clear();
}

// Covers a view destroyed without being hidden; after OnHide, Clear finds nothing left to do.
void WorldMarkerView::OnDestroying() {
  BaseView::OnDestroying();
  Clear();
}

void WorldMarkerView::Clear() {
  for (const std::unique_ptr<WorldMarkerEntry>& entry : entries_) entry->Release();
  entries_.clear();
  // The handler holds `this`, so it must be removed before the view goes. If the registry is
  // already gone, just the token is dropped.
  if (addedHandler_)
    if (world::PositionMarkerRegistry* registry = Registry()) registry->RemoveMarkerAdded(addedHandler_);
  addedHandler_ = 0;
}

}  // namespace kestrel::ui
