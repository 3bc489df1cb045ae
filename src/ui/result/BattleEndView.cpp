/*
 * Runs the screen shown when a battle ends and switches it between a result panel, a killer panel
 * and a side group with one marker per showcased player. Binding looks up the scene objects first;
 * listeners and the opening record then drive the switches, and the per-frame update refreshes the
 * badge and moves the markers. Missing objects are logged and left null, so later steps test each
 * reference, or bound_ for the result panel, before use. Callbacks that can finish after the view
 * is gone check a shared alive flag before touching it.
 */
#include "ui/result/BattleEndView.h"

#include <cmath>
#include <string>

#include "battle/BattleContext.h"
#include "battle/BattleSceneRig.h"
#include "battle/DelayedCall.h"
#include "battle/session/ActiveBattle.h"
#include "core/BattleSessionInfo.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/Animator.h"
#include "engine/Object.h"
#include "engine/Screen.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/lobby.gen.h"
#include "session/AppHooks.h"
#include "ui/HudHooks.h"
#include "ui/HudMath.h"
#include "ui/UIHelper.h"
#include "ui/ViewManager.h"
#include "ui/battle/BuffOverlay.h"
#include "ui/panels/widgets/DisplayWidgets.h"
#include "ui/result/MatchResultView.h"
#include "ui/result/ResultParts.h"
#include "util/TeamRegistry.h"
#include "world/GameMain.h"

namespace kestrel::ui {

namespace {

/// The child's object, or none with an error naming the path and the parent.
engine::Ref<engine::GameObject> Logged(const engine::Ref<engine::Transform>& parent, const std::string& path) {
  engine::Ref<engine::Transform> t = parent ? parent->Find(path) : nullptr;
  // A null parent ends here too and is logged with an empty parent name, so callers can pass the
  // result of an earlier failed lookup.
  if (!t) {
    Log::Error("battle end: no child '" + path + "' under '" + (parent ? parent->gameObject()->name() : "") + "'");
    return nullptr;
  }
  return t->gameObject();
}

// A missing child is logged by Logged, but a child that lacks the component gives null with no
// message.
template <class T>
engine::Ref<T> LoggedComponent(const engine::Ref<engine::Transform>& parent, const std::string& path) {
  engine::Ref<engine::GameObject> o = Logged(parent, path);
  return o ? o->GetComponent<T>() : nullptr;
}

// Accepts null and skips the engine call when the object's own flag already matches, which keeps
// the per-frame callers cheap.
void SetActive(const engine::Ref<engine::GameObject>& o, bool active) {
  if (o && o->activeSelf() != active) o->SetActive(active);
}

}  // namespace

// ---- marker

void FeaturedPlayerMarker::Init() {
  // The marker works on its own copy of the template. The name text and the icon are independent:
  // if one child is missing, the other is still filled in.
  if (!object_) return;
  object_->SetActive(true);
  engine::Ref<engine::Transform> root = object_->transform();
  name_ = LoggedComponent<engine::Text>(root, kNamePath);
  if (name_) name_->SetText(entry_.displayName);
  if (engine::Ref<engine::GameObject> icon = Logged(root, kIconPath)) {
    icon_ = icon->GetComponent<ConfigIcon>();
    if (!icon_) icon_ = icon->AddComponent<ConfigIcon>();
    icon_->SetIconId(entry_.configId);
  }
}

// While the anchor is out of view the object is inactive and its position is left alone. When it
// returns, Place either jumps or eases from that old position, depending on the gap.
void FeaturedPlayerMarker::Tick() {
  battle::BattleSceneRig* rig = battle::BattleSceneRig::GetInstance();
  if (!rig || !object_) return;
  const engine::Ref<engine::Camera>& camera = rig->GetSceneCamera();
  if (camera && HudMath::IsInView(camera, entry_.anchorPosition)) {
    SetActive(object_, true);
    Place(camera);
  } else {
    SetActive(object_, false);
  }
}

void FeaturedPlayerMarker::Place(const engine::Ref<engine::Camera>& camera) {
  engine::Ref<engine::Transform> t = object_->transform();
  const float d = (camera->transform()->position() - entry_.anchorPosition).magnitude();
  const float scale = HudMath::DistanceScale(d);
  // Small scale changes are dropped to avoid rewriting the transform each frame. With lastScale_
  // at 0.50, a new 0.505 is ignored, while 0.52 is written and remembered. Because lastScale_
  // changes only on a write, slow drift still adds up until it passes the threshold.
  if (std::fabs(lastScale_ - scale) > 0.01f) {
    t->SetLocalScale({scale, scale, scale});
    lastScale_ = scale;
  }
  // Viewport fractions become whole pixels: x = 0.5 on a 1920 wide screen gives 960. The z value
  // is passed through unscaled, so it also counts in the gap below.
  const engine::Vector3 v = camera->WorldToViewportPoint(entry_.anchorPosition);
  const engine::Vector3 target{std::floor(v.x * engine::Screen::width()), std::floor(v.y * engine::Screen::height()),
                               v.z};
  const engine::Vector3 at = t->position();
  const engine::Vector3 gap = target - at;
  // The limit is a squared distance, so 25 means 5 units. A gap of 5 or more jumps straight to the
  // target; a smaller one closes by a tenth per call, for example 4 units move 0.4 and leave 3.6.
  // This evens out small jitter while the marker keeps up with large moves. The step depends on
  // the number of calls, not on elapsed time.
  if (gap.sqrMagnitude() >= 25) {
    t->SetPosition(target);
  } else {
    t->SetPosition(at + gap * 0.1f);
  }
}

// ---- view

BattleEndView::BattleEndView() { SetName(kPrefab); }

BattleEndView::~BattleEndView() = default;

void BattleEndView::OnBindControls() {
  HudHooks::SetTraceLoads(false);
  engine::Ref<engine::Transform> root = GetTransform()->transform();
  // bound_ guards the later uses of the panel's contents. The other groups are looked up
  // separately and still work when the panel is missing.
  bound_ = panel_.Bind(root->Find(kPanelPath));
  if (!bound_) Log::Error(std::string("battle end: no result panel '") + kPanelPath + "'");
  killer_ = Logged(root, kKillerPath);
  side_ = Logged(root, kSidePath);
  sideScoreA_ = LoggedComponent<engine::Text>(root, kSideScoreAPath);
  sideScoreB_ = LoggedComponent<engine::Text>(root, kSideScoreBPath);
  template_ = Logged(root, kMarkersPath);
  // The template is hidden by scale and not by its active flag, so copies inherit that scale and
  // BuildMarkers has to reset it.
  if (template_) UIHelper::SetShownByScale(template_->transform(), false);
  continue_ = LoggedComponent<engine::Button>(root, kContinuePath);
  scriptAction_ = LoggedComponent<engine::Button>(root, kScriptActionPath);
  scriptActionObject_ = Logged(root, kScriptActionPath);
  badge_ = Logged(root, kBadgePath);
  if (auto value = LoggedComponent<engine::Text>(root, kBadgeValuePath)) value->SetText(result::BonusConstantText());
  if (auto image = LoggedComponent<engine::Image>(root, kBadgeImagePath)) {
    if (auto sprite = GetAssets().Load<engine::Sprite>(kBadgeSprite)) image->SetSprite(sprite);
  }
  SetBadgeFromScripts();
  if (scriptAction_) {
    scriptAction_->onClick.AddListener([this] { RunScriptAction(); });
  }
  if (scriptActionObject_) {
    const util::TeamRegistry* teams = session::AppHooks::TeamRegistry();
    const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
    // No current entry (id 0) is nobody's, a player without an id included.
    const bool own = teams && info && info->GetPlayerId() != 0 &&
                     teams->GetCurrentId() == static_cast<int64_t>(info->GetPlayerId());
    // Decided once at binding, unlike the badge, which OnUpdate re-evaluates every frame.
    scriptActionObject_->SetActive(own && HudHooks::IsActionAllowed());
  }
  intro_ = LoggedComponent<engine::Animator>(root, kIntroPath);
  partner_ = Logged(root, kPartnerPath);
  if (engine::Ref<engine::GameObject> side = side_) {
    sideSwitch_ = side->GetComponent<SideSwitch>();
    if (!sideSwitch_) sideSwitch_ = side->AddComponent<SideSwitch>();
  }
  if (bound_) panel_.ShowModeName();
}

// The badge is visible while the action flag is clear.
void BattleEndView::SetBadgeFromScripts() { SetActive(badge_, !HudHooks::GetActionFlag()); }

// The handlers are kept in members because OnDestroying must pass the same ones to the remove
// calls. The battle context events are joined only if a battle is active at this moment.
void BattleEndView::OnAddListeners() {
  // The showcase announces its first player with two values (its name and character id).
  sideGroupListener_ =
      Callback<std::string, int>([this](const std::string& name, const int& configId) { ShowSideGroup(name, configId); });
  featuredListener_ = Callback<>([this] { ShowFeaturedMarkers(); });
  EventMessenger::AddListener<std::string, int>(EventIds::At(kSideGroupEvent), sideGroupListener_);
  EventMessenger::AddListener<>(EventIds::At(kFeaturedEvent), featuredListener_);
  if (continue_) continue_->onClick.AddListener([this] { OnContinue(); });
  killerHandler_ = battle::ContextEvent<std::string, int32_t>::HandlerType(
      [this](const std::string& name, int32_t config) { ShowKillerPanel(name, config); });
  introHandler_ = battle::ContextEvent<>::HandlerType([this] { PlayIntro(); });
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
    context->EndKillerShown.Add(killerHandler_);
    context->EndIntroStarted.Add(introHandler_);
  }
}

// Detaches the stored handlers, then clears the shared flag. The delayed reward call and the
// script action's completion both hold that flag weakly and read it before using the view.
void BattleEndView::OnDestroying() {
  EventMessenger::RemoveListener<std::string, int>(EventIds::At(kSideGroupEvent), sideGroupListener_);
  EventMessenger::RemoveListener<>(EventIds::At(kFeaturedEvent), featuredListener_);
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
    context->EndKillerShown.Remove(killerHandler_);
    context->EndIntroStarted.Remove(introHandler_);
  }
  *alive_ = false;
  BaseView::OnDestroying();
}

// Expects a ViewArgs whose first element holds the shared record. Missing or empty arguments
// return before any other view is closed. A first element of another type leaves the record null,
// and the view still opens, with the side scores left unchanged.
void BattleEndView::OnShow(const std::any& data) {
  const ViewArgs* args = std::any_cast<ViewArgs>(&data);
  if (!args || args->empty()) {
    Log::Error("battle end: opened without its result record");
    return;
  }
  std::shared_ptr<net::LobbyRecord111> record;
  if (const auto* r = std::any_cast<std::shared_ptr<net::LobbyRecord111>>(&args->front())) record = *r;
  if (ViewManager* manager = GetManager()) {
    // The typeid test compares exact dynamic types, so a class derived from either of these two
    // views would be closed as well.
    static const ViewManager::ViewPredicate closes = [](BaseView& view) {
      return typeid(view) != typeid(BattleEndView) && typeid(view) != typeid(MatchResultView);
    };
    manager->CloseAll(closes);
  }
  SetActive(panel_.root ? panel_.root->gameObject() : nullptr, true);
  SetActive(side_, false);
  if (sideSwitch_ && record) sideSwitch_->Apply(*record);
  SetActive(killer_, false);
  record_ = record;
  if (!bound_) return;
  panel_.ShowOutcome(record.get());
  panel_.ShowSide();
  panel_.ShowScores(record.get());
  if (record) {
    if (sideScoreA_) sideScoreA_->SetText(std::to_string(record->GetField0()));
    if (sideScoreB_) sideScoreB_->SetText(std::to_string(record->GetField1()));
  }
  // The delayed call may run after the view is destroyed. An expired pointer or a false flag ends
  // it before it reaches panel_.
  std::weak_ptr<bool> alive = alive_;
  battle::DelayedCall::Run(
      [this, alive] {
        if (auto a = alive.lock(); a && *a) panel_.ShowRewards();
      },
      kRewardDelay);
}

void BattleEndView::ShowFeaturedMarkers() {
  if (!GetGameObject()) return;
  SetActive(partner_, false);
  SetActive(panel_.root ? panel_.root->gameObject() : nullptr, false);
  SetActive(killer_, false);
  SetActive(side_, true);
  BuildMarkers();
  // panel_.root is dereferenced without a test of its own here, so this relies on bound_. The two
  // scores are hidden by scale, separately from the panel's active flag.
  if (bound_) {
    UIHelper::SetShownByScale(panel_.root->Find(ResultPanel::kScoreAPath), false);
    UIHelper::SetShownByScale(panel_.root->Find(ResultPanel::kScoreBPath), false);
  }
}

void BattleEndView::BuildMarkers() {
  if (!template_) return;
  for (const world::ShowcaseEntry& entry : world::GameMain::GetInstance().GetShowcaseEntries()) {
    engine::Ref<engine::GameObject> copy = engine::Object::Instantiate(template_, template_->transform()->parent(), false);
    copy->SetName(entry.displayName);
    // Undoes the hiding scale copied from the template. Place later replaces it with the distance
    // scale.
    copy->transform()->SetLocalScale({1, 1, 1});
    auto marker = std::make_shared<FeaturedPlayerMarker>(copy, entry);
    marker->Init();
    markers_.push_back(marker);
    // Tells OnUpdate to take a new snapshot; until then the new marker is not ticked.
    markersDirty_ = true;
  }
}

// Both announced values are ignored; the event just switches the groups and raises the counter.
void BattleEndView::ShowSideGroup(const std::string& /*name*/, int32_t /*configId*/) {
  ++sideGroupShows_;
  SetActive(partner_, false);
  SetActive(panel_.root ? panel_.root->gameObject() : nullptr, false);
  SetActive(killer_, false);
  SetActive(side_, true);
}

void BattleEndView::ShowKillerPanel(const std::string& name, int32_t configId) {
  if (!GetGameObject()) return;
  SetActive(side_, false);
  SetActive(panel_.root ? panel_.root->gameObject() : nullptr, false);
  SetActive(killer_, true);
  engine::Ref<engine::Transform> root = GetTransform()->transform();
  if (auto text = LoggedComponent<engine::Text>(root, kKillerNamePath)) text->SetText(name);
  if (engine::Ref<engine::GameObject> iconObject = Logged(root, kKillerIconPath)) {
    engine::Ref<ConfigIcon> icon = iconObject->GetComponent<ConfigIcon>();
    if (!icon) icon = iconObject->AddComponent<ConfigIcon>();
    icon->SetIconId(configId);
  }
  HudHooks::SetMusicState(kKillerMusicState);
}

void BattleEndView::PlayIntro() {
  if (!intro_) return;
  // The object is activated first so that the animator is on an active object when the state
  // starts.
  intro_->gameObject()->SetActive(true);
  intro_->Play(kIntroState);
}

void BattleEndView::OnContinue() {
  HideSelf();
  OpenView<MatchResultView>(5, ViewArgs{3});
}

// Leaves one scene object lit while the action runs. The object list is captured by value, so the
// completion can switch the scene back on even if this view has closed by then.
void BattleEndView::RunScriptAction() {
  SetActive(killer_, false);
  battle::BattleSceneRig* rig = battle::BattleSceneRig::GetInstance();
  std::vector<engine::Ref<engine::GameObject>> objects;
  if (rig) objects = rig->GetSceneObjects();
  for (auto& o : objects) SetActive(o, false);
  // Index i needs at least i + 1 entries, hence the strict comparison. With a shorter or empty
  // list, nothing is switched back on until the action completes.
  if (objects.size() > static_cast<size_t>(battle::BattleSceneRig::kDefaultIndex)) {
    SetActive(objects[battle::BattleSceneRig::kDefaultIndex], true);
  }
  std::weak_ptr<bool> alive = alive_;
  HudHooks::RunAction([this, alive, objects] {
    for (const auto& o : objects) SetActive(o, true);
    // A completion after the view closed only brings the scene back.
    if (auto a = alive.lock(); !a || !*a) return;
    SetActive(killer_, true);
    SetBadgeFromScripts();
  });
}

void BattleEndView::OnUpdate() {
  BaseView::OnUpdate();
  SetBadgeFromScripts();
  // Ticking runs over a copy, so adding to markers_ during the loop cannot invalidate it. The copy
  // is renewed only after markers were added.
  if (markersDirty_) {
    tickMarkers_ = markers_;
    markersDirty_ = false;
  }
  for (const auto& marker : tickMarkers_) marker->Tick();
}

}  // namespace kestrel::ui
