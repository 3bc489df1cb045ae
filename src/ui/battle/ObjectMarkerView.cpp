/*
 * Builds a screen marker for each marked object of the battle and moves, labels and colours it on
 * every update. OnInit reads the local side and creates the items from the template; OnUpdate then
 * runs each item's Update, and a false result removes that item. Additions and removals go to
 * markers_ and set dirty_, while the update loop walks the copy in iteration_, which SyncList
 * renews before the loop starts. An item needs Init before Update, because Update uses the bound
 * parts without checking most of them.
 */
#include "ui/battle/ObjectMarkerView.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "core/BattleSessionInfo.h"
#include "core/NumericCast.h"
#include "net/lobby/ConnectionHolder.h"
#include "render/SceneCaptureRig.h"
#include "settings/BattleSettings.h"
#include "battle/features/BattleFeatures.h"
#include "battle/features/RouteGuide.h"
#include "battle/features/Zones.h"
#include "ui/PointerEventListener.h"
#include "ui/UIHelper.h"
#include "ui/battle/HudMarkers.h"
#include "ui/panels/base/ControlBinding.h"

namespace kestrel::ui {

namespace {

engine::Color WithAlpha(engine::Color c, float a) {
  c.a = a;
  return c;
}

void SetShown(const engine::Ref<engine::Component>& c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}

// Touches the label only when the text differs from the last one written, since this runs on every
// update.
void SetText(const engine::Ref<engine::Text>& label, std::string& last, const std::string& text) {
  if (text == last) return;
  last = text;
  label->SetText(text);
}

const settings::BattleSettings::InterfaceGroup::ObjectMarkerAlphaGroup& Alphas() {
  return settings::BattleSettings::GetInstance().InterfaceSettings.ObjectMarkerAlphas;
}

}  // namespace

WorldMarkerItem::WorldMarkerItem(battle::IMarkerTarget* target, engine::Ref<engine::GameObject> widget)
    : widget_(std::move(widget)), target_(target), lastDistance_(FLT_MAX) {}

void WorldMarkerItem::Init(float margin) {
  widget_->SetActive(true);
  const engine::Ref<engine::Transform> root = widget_->transform();
  markerRect_ = engine::RectTransform::Of(widget_);
  markerImage_ = widget_->GetComponent<engine::Image>();
  pointerRect_ = engine::RectTransform::Of(BindChild(root, kPointerPath)->gameObject());
  arrowObject_ = BindChild(root, kArrowPath)->gameObject();
  arrowRect_ = engine::RectTransform::Of(arrowObject_);
  fillImage_ = BindChild<engine::Image>(root, kFillPath);
  captionLabel_ = BindChild<engine::Text>(root, kCaptionPath);
  caption2Label_ = BindChild<engine::Text>(root, kCaption2Path);
  distanceLabel_ = BindChild<engine::Text>(root, kDistancePath);
  iconImage_ = BindChild<engine::Image>(root, kIconPath);
  iconCaptionLabel_ = BindChild<engine::Text>(root, kIconCaptionPath);
  nameLabel_ = BindChild<engine::Text>(root, kNamePath);
  // The arrow's grandparent gives the area that markers are kept in. Without one the inner rect is
  // empty.
  engine::Ref<engine::Transform> canvas = arrowRect_->transform()->parent();
  canvas = canvas ? canvas->parent() : canvas;
  innerRect_ = canvas ? UIHelper::GetInsetRect(engine::RectTransform::Of(canvas->gameObject()), margin) : engine::Rect{};
  // A marker target's object may be a route's end too.
  auto* marked = dynamic_cast<settings::MarkerTarget*>(target_);
  // The object behind a marker target is asked first and the target itself second, so a route end
  // is found whether it is wrapped or marked directly. If neither is one, route_ stays null and
  // the widget gets no click handler.
  route_ = marked ? dynamic_cast<settings::IRouteTarget*>(marked->Source) : nullptr;
  if (!route_) route_ = dynamic_cast<settings::IRouteTarget*>(target_);
  if (route_) {
    engine::Ref<engine::Transform> mark = root->Find(kRoutePath);
    routeMark_ = mark ? mark->gameObject() : nullptr;
    // The route target outlives the widget; the item may not.
    PointerEventListener::Get(widget_)->AddClickHandler([route = route_](engine::PointerEventData&) { AskRouteTo(route); });
  }
}

void WorldMarkerItem::AskRouteTo(settings::IRouteTarget* route) {
  settings::RouteGuide* guide = settings::BattleFeatures::GetRouteGuide();
  // Without a guide the click does nothing.
  if (guide && route) guide->ShowRoute(route);
}

void WorldMarkerItem::SetFill() { fillImage_->SetFillAmount(target_->GetFill()); }

// Refreshes the whole widget for one frame. Colours and visibility come first, then the placement,
// because distance, arrow and captions depend on whether the target came out on screen. The caller
// removes the item when this returns false.
bool WorldMarkerItem::Update(int mode) {
  if (!battle::ActiveBattle::GetContext() || !target_ || !target_->IsActive()) return false;
  // Mode is the view's local side. Side 1 sees the name in place of the icon, except for plain
  // targets; every other case shows the icon or its caption.
  const bool named = mode == 1 && !target_->IsPlain();
  if (named) {
    if (markerImage_) markerImage_->SetColor(WithAlpha(target_->GetNameColour(), Alphas().MarkerAlpha));
    SetShown(iconImage_, false);
    SetShown(iconCaptionLabel_, false);
    const std::string name = target_->GetDisplayName();
    if (name != lastName_) {
      lastName_ = name;
      nameLabel_->SetText(name);
      nameLabel_->SetColor(WithAlpha(target_->GetNameColour(), Alphas().NameAlpha));
    }
  } else {
    if (markerImage_) markerImage_->SetColor(target_->GetIconColour());
    const std::string iconCaption = target_->GetIconCaption();
    // Icon and icon caption exclude each other: the image is shown only while the caption is
    // empty.
    SetShown(iconImage_, iconCaption.empty());
    SetShown(iconCaptionLabel_, !iconCaption.empty());
    if (iconCaption.empty()) {
      iconImage_->SetColor(target_->GetIconColour());
    } else if (iconCaption != lastIconCaption_) {
      lastIconCaption_ = iconCaption;
      iconCaptionLabel_->SetText(iconCaption);
      iconCaptionLabel_->SetColor(target_->GetIconColour());
    }
  }
  SetShown(nameLabel_, named);
  if (routeMark_) {
    const settings::RouteGuide* guide = settings::BattleFeatures::GetRouteGuide();
    // Lit only while the guide leads to this very target, so at most one route end is marked among
    // different targets.
    routeMark_->SetActive(guide && guide->GetTarget() == route_);
  }
  SetFill();
  widget_->SetActive(true);
  pointerRect_->gameObject()->SetActive(true);

  bool offScreen = false;
  float distance = 0;
  // Places marker and arrow and reports through the last two pointers, which the code below relies
  // on.
  UIHelper::PlaceWorldMarker(HudMarkers::BattleCamera(), target_->GetWorldPosition(), markerRect_->transform(),
                             {innerRect_.x, innerRect_.y}, arrowRect_->transform(), &offScreen, &distance);
  // BringToFront makes the pointer a sibling of the marker, so it no longer follows by itself and
  // has to copy scale and position on each update.
  pointerRect_->transform()->SetLocalScale(markerRect_->transform()->localScale());
  pointerRect_->transform()->SetLocalPosition(markerRect_->transform()->localPosition());

  // Off screen, the arrow takes the place of the distance and both captions.
  SetShown(distanceLabel_, !offScreen);
  arrowObject_->SetActive(offScreen);
  SetShown(captionLabel_, !offScreen);
  SetShown(caption2Label_, !offScreen);
  // Changes of up to a millimetre, if the unit is metres as the suffix says, do not rewrite the
  // label. A distance of 12.4 reads "12m", and a value too large for an int is clamped by
  // SaturatingInt.
  if (!offScreen && std::fabs(distance - lastDistance_) > 0.001f) {
    lastDistance_ = distance;
    distanceLabel_->SetText(std::to_string(SaturatingInt<int>(std::round(distance))) + kUnit);
    distanceLabel_->SetColor(named ? engine::Color{1, 1, 1, Alphas().DistanceAlpha} : engine::Color::white());
  }
  SetText(captionLabel_, lastCaption_, target_->GetCaption());
  SetText(caption2Label_, lastCaption2_, target_->GetCaption2());
  // Takes the name's colour with an alpha of its own, so it has to come after the name label was
  // coloured above.
  caption2Label_->SetColor(named ? WithAlpha(nameLabel_->color(), Alphas().CaptionAlpha) : engine::Color::white());
  return true;
}

void WorldMarkerItem::BringToFront() {
  if (!pointerRect_ || !markerRect_) return;
  pointerRect_->transform()->SetParent(markerRect_->transform()->parent(), false);
  pointerRect_->transform()->SetAsLastSibling();
}

// The pointer goes back under the widget first; as a sibling it would survive the widget's
// destruction and stay on screen. A second call finds widget_ null and does nothing.
void WorldMarkerItem::Destroy() {
  if (pointerRect_ && widget_) pointerRect_->transform()->SetParent(widget_->transform(), false);
  if (widget_) engine::Object::Destroy(widget_.get());
  widget_ = nullptr;
}

// ---- the view

ObjectMarkerView::ObjectMarkerView() { SetName(kPrefabName); }

void ObjectMarkerView::OnBindControls() {
  container_ = engine::RectTransform::Of(BindChild(gameObject()->transform(), kContainerPath)->gameObject());
  template_ = BindChild(container_->transform(), kTemplatePath)->gameObject();
}

void ObjectMarkerView::OnInit() {
  const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  // Has to be set before BuildMarkers, which filters by side. Without session info the side is 0,
  // and no object is filtered out.
  localSide_ = info ? info->GetSide() : 0;
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  BuildMarkers(context ? &context->GetMarkedObjects() : nullptr);
}

void ObjectMarkerView::BuildMarkers(const std::vector<battle::IMarkerTarget*>* objects) {
  if (!objects) return;
  // Walks a copy, so a change to the battle's list while markers are being created cannot
  // invalidate the loop.
  for (battle::IMarkerTarget* object : std::vector<battle::IMarkerTarget*>(*objects)) {
    if (object && (localSide_ != 2 || object->IsShownToSideTwo())) AddMarkerFor(object);
  }
  // Done once all markers exist: each pointer becomes the last sibling in turn, so the pointers
  // end up after every marker and are drawn over them.
  for (const auto& marker : markers_) marker->BringToFront();
}

void ObjectMarkerView::AddMarkerFor(battle::IMarkerTarget* object) {
  engine::Ref<engine::GameObject> clone = engine::Object::Instantiate(template_, container_->transform(), true);
  // Sets the scale outright, so the clone does not keep one taken over from the template or its
  // new parent.
  clone->transform()->SetLocalScale({1, 1, 1});
  auto marker = std::make_shared<WorldMarkerItem>(object, clone);
  marker->Init(settings::BattleSettings::GetInstance().InterfaceSettings.MarkerInset);
  AddMarker(std::move(marker));
}

void ObjectMarkerView::AddMarker(std::shared_ptr<WorldMarkerItem> marker) {
  markers_.push_back(std::move(marker));
  dirty_ = true;
}

void ObjectMarkerView::RemoveMarker(const std::shared_ptr<WorldMarkerItem>& marker) {
  marker->Destroy();
  std::erase(markers_, marker);
  dirty_ = true;
}

// Copies the list only after a change. The copy lets UpdateMarkers remove items from markers_
// while it loops, and its shared pointers keep a removed item alive until the next sync.
void ObjectMarkerView::SyncList() {
  if (!dirty_) return;
  dirty_ = false;
  iteration_ = markers_;
}

void ObjectMarkerView::OnUpdate() {
  BaseView::OnUpdate();
  UpdateMarkers();
}

void ObjectMarkerView::UpdateMarkers() {
  SyncList();
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // Without a context, or while GetOptionalInt yields nothing, markers are neither moved nor
  // removed.
  if (iteration_.empty() || !context || !context->GetOptionalInt()) return;
  for (const auto& marker : iteration_) {
    // Switching the markers off removes them and does not merely hide them; this loop never
    // creates them again.
    if (render::SceneCaptureRig::markersEnabled() != 0 && marker->Update(localSide_)) continue;
    // The item may have left markers_ since the copy was made, and it must not be removed twice.
    if (std::find(markers_.begin(), markers_.end(), marker) != markers_.end()) RemoveMarker(marker);
  }
}

}  // namespace kestrel::ui
