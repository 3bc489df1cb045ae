/*
 * Shows where damage comes from: markers on a circle around the screen centre, a flash and a hit
 * animation. Battle events enter through the registered handlers, and other views can send play
 * and clear commands as messages. A hit or near miss either restarts a marker that already points
 * the same way or takes one from the pool of its kind. The frame update then advances the markers
 * through a snapshot of the active list and returns the expired ones to their pools. The flash
 * runs on its own scheduled callback, which has to be stopped before the view goes.
 */
#include "ui/battle/DamageDirectionView.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "core/CallbackScheduler.h"
#include "core/Log.h"
#include "engine/Animation.h"
#include "engine/Quaternion.h"
#include "engine/Time.h"
#include "settings/BattleSettings.h"
#include "ui/UIHelper.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "ui/framework/UIColors.h"
#include "ui/panels/base/ControlBinding.h"

namespace kestrel::ui {

namespace {
constexpr int kRefocusView = 19;
// The two integer commands that OnMessage accepts as its first argument.
constexpr int kClearCommand = 2;
constexpr int kPlayCommand = 1;
}  // namespace

// ---- markers

DirectionMarker::DirectionMarker(engine::Ref<engine::GameObject> object, int kind)
    : object_(std::move(object)), transform_(object_->transform()), kind_(kind) {}

// Both directions start from scale zero, so a marker just switched on stays unseen until Advance
// has scaled and placed it in one step. Switching off also moves it to the hidden position.
void DirectionMarker::SetActive(bool on) {
  elapsed_ = 0;
  transform_->SetLocalScale({0, 0, 0});
  active_ = on;
  if (!on) transform_->SetLocalPosition(UIColors::HiddenPosition);
}

void DirectionMarker::Advance(float dt) {
  if (!active_) return;
  if (kind_ == 0 || kind_ == 1) {
    if (elapsed_ <= kPopInTime) transform_->SetLocalScale({1, 1, 1});
    // The age is tested before this frame's time is added. With a lifetime of 2 and steps of 0.5,
    // the fifth call sees exactly 2 and still places the marker; the sixth sees 2.5 and switches
    // it off.
    if (elapsed_ > Lifetime()) {
      SetActive(false);
      return;
    }
  }
  elapsed_ += dt;
  Place();
}

// Worked out anew on each advance, so the marker slides round the circle as the victim turns or
// moves. A source straight along the victim's local z gives 90 degrees, hence no rotation and a
// place at the top; one along local x gives 0, hence a rotation of -90 and a place at the right.
// The local height is not used.
void DirectionMarker::Place() {
  if (!victim_) return;
  const engine::Vector3 local = engine::Quaternion::Inverse(victim_->GetRotation()) * (source_ - victim_->GetPosition());
  const float angle = std::atan2(local.z, local.x);
  transform_->SetLocalRotation(engine::Quaternion::Euler(0, 0, angle * 57.29578f - 90));
  transform_->SetLocalPosition(
      {std::cos(angle) * DamageDirectionView::kMarkerRadius, std::sin(angle) * DamageDirectionView::kMarkerRadius, 0});
}

// ---- the hit flash

HitFlashWidget::HitFlashWidget(engine::Ref<engine::GameObject> object) : object_(std::move(object)) {
  root_ = engine::RectTransform::Of(object_);
  UIHelper::SetScaleVisible(root_->transform(), false);
  image_ = BindChild<engine::Image>(root_->transform(), kImagePath);
}

void HitFlashWidget::SetShown(bool on) {
  if (on == shown_) return;
  UIHelper::SetScaleVisible(root_->transform(), on);
  shown_ = on;
}

void HitFlashWidget::Play() {
  // A hit during a running flash restarts it; without this, two callbacks would step the same
  // widget.
  if (tick_) tick_->Dispose();
  tick_ = nullptr;
  SetAlpha(1);
  const std::vector<engine::Vector2>& phases = settings::BattleSettings::GetInstance().InterfaceSettings.HitFlashPhases;
  if (phases.size() < 3) {
    Log::Error("hit flash: fewer than three phases in the settings");
    return;
  }
  // Each phase's x is a wait after the previous phase's end and its y is the length. Starting at
  // time 10 with (0, 0.5), (0, 1) and (0, 0.5), the windows are 10 to 10.5, 10.5 to 11.5 and 11.5
  // to 12.
  float t = engine::Time::time();
  for (int i = 0; i < 3; ++i) {
    bounds_[2 * i] = t + phases[i].x;
    bounds_[2 * i + 1] = bounds_[2 * i] + phases[i].y;
    lengths_[i] = phases[i].y;
    t = bounds_[2 * i + 1];
  }
  // The callback holds a bare pointer to this widget, so it must be disposed before the widget is
  // destroyed; the view's OnDestroying does that through Stop.
  tick_ = &CallbackScheduler::GetInstance().Add([this] { Step(); });
}

// Full, fading, then clear. A time outside the three windows ends the flash.
void HitFlashWidget::Step() {
  const float now = engine::Time::time();
  float alpha;
  if (now >= bounds_[0] && now < bounds_[1]) {
    alpha = 1;
  } else if (now >= bounds_[2] && now < bounds_[3]) {
    // A quarter of the way through the second phase the alpha is 0.75. A phase of length zero has
    // an empty window, so the division is never reached with zero.
    alpha = 1 - std::clamp((now - bounds_[2]) / lengths_[1], 0.0f, 1.0f);
  } else if (now >= bounds_[4] && now < bounds_[5]) {
    alpha = 0;
  } else {
    Stop();
    return;
  }
  SetAlpha(alpha);
}

void HitFlashWidget::SetAlpha(float a) {
  // Skips changes too small to see, so the steady phases do not write the image's colour on each
  // step. The last alpha is recorded just when it was really written.
  if (std::fabs(lastAlpha_ - a) < 0.001f || !image_) return;
  engine::Color c = image_->color();
  c.a = a;
  image_->SetColor(c);
  lastAlpha_ = a;
}

void HitFlashWidget::Stop() {
  SetAlpha(0);
  if (tick_) tick_->Dispose();
  tick_ = nullptr;
  SetShown(false);
}

// ---- the hit animation

HitAnimWidget::HitAnimWidget(engine::Ref<engine::GameObject> object) : object_(std::move(object)) {
  root_ = engine::RectTransform::Of(object_);
  UIHelper::SetScaleVisible(root_->transform(), false);
  // The overlay never takes touches.
  if (engine::Ref<engine::Image> image = object_->GetComponent<engine::Image>()) image->raycastTarget = false;
  animation_ = object_->GetComponent<engine::Animation>();
}

// A false call hides the overlay by scale and leaves the clip itself alone.
void HitAnimWidget::Play(bool on) {
  UIHelper::SetScaleVisible(root_->transform(), true);
  if (!on) {
    UIHelper::SetScaleVisible(root_->transform(), false);
    return;
  }
  if (animation_) animation_->Play(kClip);
}

// ---- the view

DamageDirectionView::DamageDirectionView() { SetName(kPrefabName); }

// The view owns each marker through owned_; the pools, the active list and the snapshot hold plain
// pointers to it. The kind indexes the templates and parents, so it must be 0 or 1.
DirectionMarker* DamageDirectionView::MakeMarker(int kind) {
  engine::Ref<engine::GameObject> copy = engine::Object::Instantiate(templates_[kind]);
  engine::Ref<engine::Transform> t = copy->transform();
  t->SetParent(parents_[kind]->transform(), false);
  t->SetLocalScale({1, 1, 1});
  t->SetLocalPosition({});
  t->SetLocalRotation(engine::Quaternion::identity());
  owned_.push_back(std::make_unique<DirectionMarker>(copy, kind));
  return owned_.back().get();
}

void DamageDirectionView::OnBindControls() {
  const engine::Ref<engine::Transform> view = gameObject()->transform();
  for (int kind = 0; kind < 2; ++kind) {
    parents_[kind] = engine::RectTransform::Of(BindChild(view, kParentPaths[kind])->gameObject());
    templates_[kind] = BindChild(parents_[kind]->transform(), kTemplateName)->gameObject();
  }
  // Needs both templates and parents from the loop above. Each prepared marker is switched off
  // before it goes into its pool.
  for (int kind = 0; kind < 2; ++kind) {
    for (int i = 0; i < kPreparedMarkers; ++i) {
      DirectionMarker* m = MakeMarker(kind);
      m->SetActive(false);
      pools_[kind].push_back(m);
    }
  }
  flash_ = std::make_unique<HitFlashWidget>(BindChild(view, kFlashPath)->gameObject());
  hitAnimation_ = std::make_unique<HitAnimWidget>(BindChild(view, kHitAnimPath)->gameObject());
  tips_[0] = std::make_unique<SilentTip>(BindChild(view, kTipPaths[0]));
  tips_[1] = std::make_unique<TimedTip>(BindChild(view, kTipPaths[1]));
}

// The handlers are kept as members because UnregisterHandlers has to pass the same ones for
// removal. Outside a battle nothing is registered.
void DamageDirectionView::OnAddListeners() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return;
  hitHandler_ = decltype(hitHandler_)(
      [this](battle::IBattleCharacter* const& v, const std::optional<engine::Vector3>& s) { OnHit(v, s); });
  sourceHandler_ =
      decltype(sourceHandler_)([this](battle::IBattleCharacter* const& v, const engine::Vector3& s) { OnHitKindOne(v, s); });
  animHandler_ = decltype(animHandler_)([this](const int32_t& on) { PlayHitAnimation(on != 0); });
  context->CharacterHit.Add(hitHandler_);
  context->NearMiss.Add(sourceHandler_);
  context->HitIndicator.Add(animHandler_);
}

void DamageDirectionView::UnregisterHandlers() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return;
  context->CharacterHit.Remove(hitHandler_);
  context->NearMiss.Remove(sourceHandler_);
  context->HitIndicator.Remove(animHandler_);
}

void DamageDirectionView::OnInit() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  localAgent_ = context ? context->GetLocalAgent() : nullptr;
}

void DamageDirectionView::OnDestroying() {
  BaseView::OnDestroying();
  // Handlers go first, so no battle event can start the flash again after it is stopped.
  UnregisterHandlers();
  if (flash_ && flash_->running()) flash_->Stop();
}

// Compares headings on the ground plane; the threshold is a cosine, so a larger one means a
// narrower angle. Headings (1, 0, 0) and (0.8, 0, 0.6) give 0.8: the same direction for a
// threshold of 0.7, different for 0.9.
bool DamageDirectionView::IsSameDirection(engine::Vector3 a, engine::Vector3 b, float threshold) {
  a.y = 0;
  b.y = 0;
  a = a.normalized();
  b = b.normalized();
  return threshold < a.x * b.x + a.z * b.z;
}

void DamageDirectionView::Mark(int kind, float threshold, battle::IBattleCharacter* victim, engine::Vector3 source) {
  // The agent captured at creation may be gone: a fallen local player's agent is torn down and the
  // next round makes a new one, so the direction is seen from the context's agent of the moment.
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  battle::IBattleAgent* local = context ? context->GetLocalAgent() : nullptr;
  localAgent_ = local;
  // Without a local agent the victim's position stands in; with no character at all the reference
  // is the origin.
  battle::IBattleCharacter* own = local ? local->GetCharacter() : victim;
  engine::Vector3 reference = own ? own->GetPosition() : engine::Vector3();
  if (ViewManager* manager = GetManager()) {
    const std::optional<std::type_index> type = ViewTypeMap::GetType(kRefocusView);
    if (type && manager->IsViewVisible(*type)) {
      // The watching view may hand back the watched place the direction is seen from instead. It is
      // asked by message: opening it again would show it anew and drop whom it watches.
      std::function<void(engine::Vector3)> replace = [&reference](engine::Vector3 p) { reference = p; };
      // The callback writes to a local variable of this call, so the receiver must run it at once
      // and must not keep it.
      SendToView(*type, ViewArgs{1, replace});
    }
  }
  const engine::Vector3 d = (source - reference).normalized();
  for (DirectionMarker* m : snapshot_) {
    // The stored source is seen from the present reference, so movement since the marker was made
    // counts. Kinds are kept apart: a near miss does not extend a hit's marker from the same side.
    if (m->kind() == kind && IsSameDirection((m->source() - reference).normalized(), d, threshold)) {
      m->Restart();
      return;
    }
  }
  if (DirectionMarker* m = TakeMarker(kind)) {
    // Victim and source are set before activation because placing the marker reads both.
    m->SetVictim(victim);
    m->SetSource(source);
    ActivateMarker(m);
  }
}

namespace {
// Shared by all instances of the view and not reset here, so the counts run on when a view is made
// again.
int sourcedHits = 0;
int nearShots = 0;
int hitAnimations = 0;
}  // namespace

int DamageDirectionView::GetSourcedHits() { return sourcedHits; }
int DamageDirectionView::GetNearShots() { return nearShots; }
int DamageDirectionView::GetHitAnimations() { return hitAnimations; }

void DamageDirectionView::OnHit(battle::IBattleCharacter* victim, const std::optional<engine::Vector3>& source) {
  // A hit without a known source still flashes, but it gets no marker and is not counted.
  if (source) {
    ++sourcedHits;
    Log::InfoFormat("damage direction: a hit from ({0}, {1}, {2}) marked", source->x, source->y, source->z);
    Mark(0, kHitAngleCosine, victim, *source);
  }
  flash_->SetShown(true);
  flash_->Play();
}

void DamageDirectionView::OnHitKindOne(battle::IBattleCharacter* victim, engine::Vector3 source) {
  ++nearShots;
  Log::InfoFormat("damage direction: a shot passing close from ({0}, {1}, {2}) marked", source.x, source.y, source.z);
  Mark(1, kKindOneThreshold, victim, source);
}

void DamageDirectionView::PlayHitAnimation(bool on) {
  // Only a play counts: a stop is the same call with false.
  if (on) ++hitAnimations;
  hitAnimation_->Play(on);
}

DirectionMarker* DamageDirectionView::TakeMarker(int kind) {
  if (kind != 0 && kind != 1) return nullptr;
  // The prepared number is not a cap: an empty pool makes another marker, which later returns to
  // the pool like the rest.
  if (pools_[kind].empty()) return MakeMarker(kind);
  DirectionMarker* m = pools_[kind].back();
  pools_[kind].pop_back();
  return m;
}

void DamageDirectionView::ActivateMarker(DirectionMarker* m) {
  m->SetActive(true);
  active_.push_back(m);
  // The snapshot is renewed at the start of the next marker update, not here.
  activeChanged_ = true;
}

void DamageDirectionView::RecycleMarker(DirectionMarker* m) {
  std::erase(active_, m);
  activeChanged_ = true;
  pools_[m->kind()].push_back(m);
}

void DamageDirectionView::OnUpdate() {
  BaseView::OnUpdate();
  const float dt = engine::Time::deltaTime();
  UpdateMarkers(dt);
  // The tips have no per-frame work of their own.
}

void DamageDirectionView::UpdateMarkers(float dt) {
  if (activeChanged_) {
    activeChanged_ = false;
    snapshot_ = active_;
  }
  // Walks the snapshot because RecycleMarker erases from the active list, which would upset a loop
  // over that list.
  for (DirectionMarker* m : snapshot_) {
    // An inactive marker must be passed over; otherwise the test after Advance would put it in its
    // pool a second time, and two hits could share one marker.
    if (!m->active()) continue;
    m->Advance(dt);
    if (!m->active()) RecycleMarker(m);
  }
}

// The first argument is an integer or an animation command, and other types or values are ignored.
// Playing needs a second argument that is really a bool: an integer 1 does not match and ends in
// the warning.
void DamageDirectionView::OnMessage(BaseView*, const ViewArgs& args) {
  if (args.empty()) return;
  if (const int* kind = std::any_cast<int>(&args[0])) {
    if (*kind == kClearCommand) {
      ClearAll();
      return;
    }
    if (*kind != kPlayCommand) return;
  } else if (const AnimCommand* anim = std::any_cast<AnimCommand>(&args[0])) {
    if (*anim != AnimCommand::kPlay) return;
  } else {
    return;
  }
  const bool* on = args.size() > 1 ? std::any_cast<bool>(&args[1]) : nullptr;
  if (!on) {
    Log::Warning("damage direction: a play command without its bool");
    return;
  }
  PlayHitAnimation(*on);
}

void DamageDirectionView::ShowTip(int key) {
  // Keys without a tip are ignored.
  if (auto it = tips_.find(key); it != tips_.end()) it->second->Show();
}

void DamageDirectionView::ClearAll() {
  if (!active_.empty()) {
    // Switched off and back in their pools, so they are neither advanced nor lost.
    for (DirectionMarker* m : active_) {
      m->SetActive(false);
      pools_[m->kind()].push_back(m);
    }
    active_.clear();
    activeChanged_ = true;
    // Runs an update at once so that the snapshot is replaced by the now empty active list instead
    // of holding the cleared markers until the next frame.
    OnUpdate();
  }
  flash_->SetShown(false);
  for (auto& [key, tip] : tips_) tip->Hide();
}

}  // namespace kestrel::ui
