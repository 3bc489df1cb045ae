/*
 * Drives the shared half of a character's view: it turns the state of one attached character into
 * animator steps, renderer visibility, sounds and hit feedback. Attach stores the character,
 * subscribes to its events and runs a guarded refresh; after that the On... callbacks report
 * changes and Tick repeats the per-frame work. Much of the behaviour branches on IsFirstMode,
 * which is true for the body seen from outside and false for the local player's own view. Item
 * rules are evaluated twice, with recordA_ for the active item and recordB_ for the selected one.
 * Detach undoes the registrations, so it has to run before a different character is attached.
 */
#include "presentation/views/CharacterViewBase.h"

#include <cstdlib>

#include "battle/BattleManager.h"
#include "battle/audio/BattleAudio.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/requests/NetConvert.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/Focus.h"
#include "character/core/Character.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Equipment.h"
#include "character/core/ItemView.h"
#include "config/ConfigTables.h"
#include "config/tables/TableRules.h"
#include "config/tables/character_tables.gen.h"
#include "core/GameObjectUtil.h"
#include "core/Log.h"
#include "core/TransformUtil.h"
#include "ecs/EntityWorldHost.h"
#include "engine/Time.h"
#include "net/battle/messages/data.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "platform/SoundIds.h"
#include "render/SceneQueryUtil.h"
#include "settings/BattleSettings.h"
#include "settings/LodTargets.h"
#include "ui/AudioHelper.h"

namespace kestrel::presentation {

namespace {

// Actions whose state must be entered in the frame they start.
bool EntersAtOnce(int action) {
  switch (action) {
    case 10: case 12: case 13: case 22: case 23: case 32: case 33: case 53:
      return true;
    default:
      return false;
  }
}

// States 18 to 21 and 27 to 30 can carry the movement loop, so 20 qualifies while 22 and 26 do
// not. Neither range overlaps the still states below.
bool IsMovementState(int s) { return (s >= 18 && s <= 21) || (s >= 27 && s <= 30); }
bool IsStillState(int s) { return (s >= 42 && s <= 46) || s == 48; }

const settings::BattleSettings::CharacterViewGroup& ViewSettings() {
  return settings::BattleSettings::GetInstance().CharacterViews;
}

}  // namespace

// Once process exit has begun, the registries used here may already be destroyed, so the
// destructor touches none of them. Otherwise it takes out the raw pointers to this view that
// others hold: the replay listener, the visibility target and the clip source, which lives inside
// this object.
CharacterViewBase::~CharacterViewBase() {
  if (ProcessExiting()) return;
  battle::ReplayListeners::GetInstance().Unregister(this);
  std::erase(render::VisibilityProbe::Targets(), static_cast<render::ICullingTarget*>(this));
  BindClipPlane(false);
}

// Erasing here as well as in the destructor does no harm, because erasing a pointer that is no
// longer in the list removes nothing.
void CharacterViewBase::OnDestroy() {
  std::erase(render::VisibilityProbe::Targets(), static_cast<render::ICullingTarget*>(this));
  ReleaseLodTarget();
}

// The level of detail is forced through an entity that carries the LOD group. The entity is made
// on first need and reused while it lives; a view without a group gives back the entity it had.
void CharacterViewBase::UpdateLodTarget() {
  // The local player's own view (the second variant: the eye anchor, no hit zones) is the
  // first-person one, whose level the engine keeps choosing; the body view is forced.
  engine::Ref<engine::LODGroup> group = IsFirstMode() ? settings::LodTargets::FindGroup(*gameObject()) : nullptr;
  if (!group) return ReleaseLodTarget();
  if (!ecs::EntityWorldHost::IsAlive(lodEntity_)) lodEntity_ = ecs::EntityWorldHost::GetWorld().CreateEntity();
  settings::LodTargets::Set(lodEntity_, group);
}

// The id is cleared even when the entity is not destroyed, so a later UpdateLodTarget starts with
// a new entity. During process exit the entity world is left alone.
void CharacterViewBase::ReleaseLodTarget() {
  if (!ProcessExiting() && ecs::EntityWorldHost::IsAlive(lodEntity_))
    ecs::EntityWorldHost::GetWorld().DestroyEntity(lodEntity_);
  lodEntity_ = {};
}

namespace {
// Goes from false to true once, in the exit handler that the first Awake registers, and is not set
// back.
bool exiting = false;
}  // namespace

bool CharacterViewBase::ProcessExiting() { return exiting; }

void CharacterViewBase::Awake() {
  // Registered after the engine's and the registries' statics exist, so it runs before they go.
  static const bool registered = [] { return std::atexit([] { exiting = true; }) == 0; }();
  (void)registered;
  battle::BattleAudio::BindEmitter(gameObject());
  own_ = transform();
  // The list holds a plain pointer, so this view has to be erased from it before its memory goes;
  // OnDestroy and the destructor both do so.
  render::VisibilityProbe::Targets().push_back(this);
}

bool CharacterViewBase::AnimatorReady() const { return animator_ && animator_->isActiveAndEnabled(); }

// Must run on the same clock as an action's StartTime, since CatchUpAnimator subtracts one from
// the other.
float CharacterViewBase::BattleNow() const { return character::CharacterCommander::GetNow(); }

// ---- ICharacterView ----

engine::Vector3 CharacterViewBase::GetMarkerPoint() {
  return character_ ? character_->GetViewPoint() : engine::Vector3();
}
// Before a character is attached, the point getters here return a default vector and the rotation
// getters identity, so callers need no check of their own.
engine::Vector3 CharacterViewBase::GetEyePosition() {
  return character_ ? character_->GetViewPoint() : engine::Vector3();
}
engine::Quaternion CharacterViewBase::GetEyeRotation() {
  return character_ ? character_->GetAimRotationValue() : engine::Quaternion::identity();
}
engine::Quaternion CharacterViewBase::GetHoldRotation() {
  return character_ ? character_->GetAimRotationValue() : engine::Quaternion::identity();
}
engine::Vector3 CharacterViewBase::GetFocusPoint() {
  return character_ ? character_->GetViewPoint() : engine::Vector3();
}
engine::Vector3 CharacterViewBase::GetAuxPoint() {
  return character_ ? character_->GetViewPoint() : engine::Vector3();
}

// Builds the item object on the first call and returns the same one afterwards. The stow anchor is
// created only when the rig does not bring one, so a prefab's own bone keeps its placement.
engine::Ref<engine::GameObject> CharacterViewBase::GetModelObject() {
  if (itemObject_) return itemObject_;
  engine::Ref<engine::Transform> root = transform();
  // The stow motion looks for its anchor beside this object: the local rig's bone under a view whose
  // name marks it local, the body's bone otherwise (the names the item views' stow motion reads).
  const char* anchorName = root->name().find("Local") != std::string::npos ? "Bone_StowLocal" : "Bone_Stow";
  if (!root->Find(anchorName)) {
    engine::Ref<engine::GameObject> anchor = engine::GameObject::Create(anchorName);
    anchor->transform()->SetParent(root, false);
    TransformUtil::ResetLocal(anchor->transform());
  }
  itemObject_ = engine::GameObject::Create(kItemObjectName);
  itemObject_->transform()->SetParent(root, false);
  TransformUtil::ResetLocal(itemObject_->transform());
  // New objects do not take the view's layer by themselves; without this the item could be drawn
  // by other cameras than the character is.
  GameObjectUtil::SetLayerRecursively(itemObject_, gameObject()->layer());
  return itemObject_;
}

// A null attachment is logged and leaves the previous one in place. The object goes under the held
// bone when the rig has one, else under the view's root, with its local pose reset so that it sits
// exactly on that parent. Visibility is updated last because it works on the stored attachment_.
void CharacterViewBase::SetAttachment(engine::Ref<engine::GameObject> attachment) {
  Note("SetAttachment");
  if (!attachment) {
    Log::Error("CharacterView: no object to attach");
    return;
  }
  attachment_ = attachment;
  engine::Ref<engine::Transform> parent = heldBone_ ? heldBone_ : transform();
  attachment->transform()->SetParent(parent, false);
  TransformUtil::ResetLocal(attachment->transform());
  GameObjectUtil::SetLayerRecursively(attachment, gameObject()->layer());
  UpdateAttachedObjectVisibility();
}

// A null character is stored too, but the method then stops before it registers or subscribes
// anything. With a character, the refresh comes before the item flags, and OnAttached runs last,
// so a subclass hook sees a view that is already set up.
void CharacterViewBase::Attach(character::Character* character) {
  Note("Attach");
  gameObject()->SetActive(true);
  character_ = character;
  if (!character_) return;
  UpdateLodTarget();
  UpdateAttachedObjectVisibility();
  SetCollidersEnabled(character_->GetFlagA());
  BindClipPlane(true);
  battle::ReplayListeners::GetInstance().Register(this);
  // Keeps a second Attach of the same character from adding the handlers twice. It also means that
  // a different character gets no handlers until Detach has cleared the flag.
  if (!subscribed_) {
    character_->SurfaceTypeChanged.Add(Handler<int32_t>::Bind<&CharacterViewBase::SetSoundSurface>(*this));
    character_->NoticeReceived.Add(Handler<int32_t>::Bind<&CharacterViewBase::OnCharacterSignal>(*this));
    subscribed_ = true;
  }
  GuardedRefresh();
  // Both records are filled at once: false evaluates the active item, true the selected one.
  EvaluateItemFlags(false);
  EvaluateItemFlags(true);
  OnAttached();
}

namespace {
/// The model of the character's held item: its view component's object.
engine::Ref<engine::GameObject> HeldModel(const character::Character* c) {
  // The item's view is an interface, so a cast finds out whether it is also a component with an
  // object. No character, no item, no view or a view of another kind all end in an empty
  // reference.
  character::Equipment* held = c ? c->GetActiveEquipment() : nullptr;
  auto* view = held ? dynamic_cast<engine::Component*>(held->GetView()) : nullptr;
  return view ? view->gameObject() : engine::Ref<engine::GameObject>();
}
}  // namespace

// The held model is looked up again on each call, so a weapon change needs no message to the clip
// source.
character::RendererList CharacterViewBase::ClipSource::GetItemRenderers() const {
  engine::Ref<engine::GameObject> model = HeldModel(view_.character_);
  if (!model) return {};
  return model->GetComponentsInChildren<engine::Renderer>(true);
}
std::vector<engine::Ref<engine::Transform>> CharacterViewBase::ClipSource::GetItemPoints() const {
  engine::Ref<engine::GameObject> model = HeldModel(view_.character_);
  // Gives one point or none: a model without the named tip counts like no model.
  engine::Ref<engine::Transform> tip = model ? TransformUtil::FindDeep(model->transform(), kItemClipPoint) : nullptr;
  if (!tip) return {};
  return {tip};
}
std::string CharacterViewBase::ClipSource::GetItemAssetName() const {
  engine::Ref<engine::GameObject> model = HeldModel(view_.character_);
  return model ? model->name() : std::string();
}
int CharacterViewBase::ClipSource::GetMotionState() const {
  return view_.character_ ? view_.character_->GetMotionState() : 0;
}
int CharacterViewBase::ClipSource::GetActionId() const {
  return view_.character_ ? view_.character_->GetActionId() : 0;
}

// Binding searches for the clip target once and keeps it. Unbinding never searches, so it does
// nothing when no target was ever found, which lets the destructor call it without walking the
// hierarchy.
void CharacterViewBase::BindClipPlane(bool bound) {
  if (bound && !clipTarget_) clipTarget_ = GetComponentInChildren<character::CharacterClipPlaneTarget>(true);
  if (!clipTarget_) return;
  // A target still pointing at a gone view would read freed memory on its next update.
  clipTarget_->source = bound ? &clipSource_ : nullptr;
  // Takes away the last plane, which would otherwise go on cutting the model after its source is
  // gone.
  if (!bound) clipTarget_->SetPlane(character::ClipPlaneTarget::NoPlane());
}

// Needs character_ to be still set, and the Bind expressions must name the same methods as in
// Attach, or Remove would not match what Add stored.
void CharacterViewBase::Unsubscribe() {
  if (!subscribed_ || !character_) return;
  character_->SurfaceTypeChanged.Remove(Handler<int32_t>::Bind<&CharacterViewBase::SetSoundSurface>(*this));
  character_->NoticeReceived.Remove(Handler<int32_t>::Bind<&CharacterViewBase::OnCharacterSignal>(*this));
  subscribed_ = false;
}

void CharacterViewBase::Detach() {
  Note("Detach");
  BindClipPlane(false);
  battle::ReplayListeners::GetInstance().Unregister(this);
  Unsubscribe();
  // Assigning an empty handler drops every listener of this event at once; whoever wants it after
  // the next Attach has to add itself again.
  VisibilityChanged = Handler<>();
  ui::AudioHelper::StopAllOnObject(gameObject());
  // The records belong to the old character's items; resetting them makes the next Attach evaluate
  // from a clean start.
  recordA_.Reset();
  recordB_.Reset();
  ReleaseLodTarget();
}

// OnFrame runs first, so the visibility and sound steps work with what the subclass computed for
// this frame. The sound step is repeated every tick because speed can cross the loop threshold
// without a change of motion state.
void CharacterViewBase::Tick() {
  Note("Tick");
  OnFrame();
  UpdateAttachedObjectVisibility();
  OnMotionStateSound();
}

void CharacterViewBase::OnMotionStateChanged(int32_t previous) {
  Note("OnMotionStateChanged");
  lastPreviousMotionState = previous;
  PlayMotionStateSounds(previous);
}

void CharacterViewBase::OnActionChanged() {
  Note("OnActionChanged");
  if (!character_ || !EntersAtOnce(character_->GetActionId()) || !AnimatorReady()) return;
  // Both steps pass zero time: the animator evaluates the new action now without moving any clip
  // forward. Action 22 gets this, for example, while action 11 waits for the animator's regular
  // update.
  animator_->Update(0);
  animator_->Update(0);
}

// The weapon hands over the wire's hit record (zone-local point and normal); without
// it the view would only know the shooter's origin and guess the struck spot.
ViewHitRecord CharacterViewBase::HitRecordOf(const std::any& record) {
  // The pointer form of any_cast returns null on a type mismatch instead of throwing, so the
  // accepted payloads can be tried in turn: a finished record, a pair of vectors, then the wire
  // message. Anything else yields a default record.
  if (const auto* r = std::any_cast<ViewHitRecord>(&record)) return *r;
  ViewHitRecord out;
  // The character hands a received hit's two ends as a pair.
  if (const auto* ends = std::any_cast<std::pair<engine::Vector3, engine::Vector3>>(&record)) {
    out.HasLocal = true;
    out.LocalPoint = ends->first;
    out.LocalDirection = ends->second;
    return out;
  }
  // A wire record counts only if it carries a local point. The normal is optional, and without it
  // LocalDirection keeps its default.
  if (const auto* wire = std::any_cast<net::BattleMessage38Data>(&record); wire && wire->LocalPoint) {
    out.HasLocal = true;
    out.LocalPoint = battle::NetConvert::ToVector3(*wire->LocalPoint);
    if (wire->LocalNormal) out.LocalDirection = battle::NetConvert::ToVector3(*wire->LocalNormal);
  }
  return out;
}

// Point and direction must hold exactly an engine::Vector3; a similar type is not converted, and
// the hit is then logged and dropped. The record may be of an unknown type, since HitRecordOf has
// a fallback.
void CharacterViewBase::PlayHit(int32_t zone, const std::any& record, const std::any& point,
                                const std::any& direction) {
  Note("PlayHit");
  const auto* p = std::any_cast<engine::Vector3>(&point);
  const auto* d = std::any_cast<engine::Vector3>(&direction);
  if (!p || !d) {
    Log::Error("CharacterView: a hit without its point and direction");
    return;
  }
  OnHit(zone, HitRecordOf(record), *p, *d);
}

// Stops whatever sounds on this object, not just the movement loop.
void CharacterViewBase::OnDownStarted() {
  Note("OnDownStarted");
  UpdateAttachedObjectVisibility();
  ui::AudioHelper::StopAllOnObject(gameObject());
}

// Flags are evaluated before the held item is refreshed, so the refresh can rely on the new
// result. Only the selected item's record is touched; the active item has its own callback.
void CharacterViewBase::OnSelectedItemChanged() {
  Note("OnSelectedItemChanged");
  EvaluateItemFlags(true);
  RefreshHeldItemView();
  TakeItemObjectInHand();
}

void CharacterViewBase::TakeItemObjectInHand() {
  if (!itemObject_ || !character_) return;
  character::Equipment* shown = character_->GetSelectedEquipment();
  auto* model = shown ? dynamic_cast<engine::Component*>(shown->GetView()) : nullptr;
  // The hands take the item object back only for the item it carries; a stow motion on it leaves it
  // there (stopped in place) while the item is in use.
  if (model && model->transform()->parent() == itemObject_->transform())
    TransformUtil::ResetLocal(itemObject_->transform());
}

void CharacterViewBase::OnActiveItemChanged() {
  Note("OnActiveItemChanged");
  EvaluateItemFlags(false);
  RefreshHeldItemView();
}

// These accessors answer zero, false or null while no character is attached, so reading them needs
// no check first.
float CharacterViewBase::GetValue0() const { return character_ ? character_->GetAngularVelocity().y : 0.0f; }
float CharacterViewBase::GetValue1() const { return character_ ? character_->GetWeight() : 0.0f; }
engine::Vector2 CharacterViewBase::GetVector2() const {
  return character_ ? character_->GetPlanarVectorRef() : engine::Vector2{};
}
int32_t CharacterViewBase::GetState3() const { return character_ ? character_->GetMotionState() : 0; }
int32_t CharacterViewBase::GetState4() const { return character_ ? character_->GetActionId() : 0; }
bool CharacterViewBase::GetFlag7() const { return character_ && character_->GetFlagC(); }
float CharacterViewBase::GetTime9() const { return character_ ? character_->GetActionRef().StartTime : 0.0f; }
character::Equipment* CharacterViewBase::GetCurrentItem() const {
  return character_ ? character_->GetActiveEquipment() : nullptr;
}
// The second item is the selected one and the current item is the active one; the bool named
// second in the methods below chooses between them.
character::Equipment* CharacterViewBase::GetSecondItem() const {
  return character_ ? character_->GetSelectedEquipment() : nullptr;
}

// Never fails: no item, an item without a view, or a view without rules all fall back to the
// table's default set. What one view remembers between evaluations is passed in separately as its
// record.
character::ViewRuleSet& CharacterViewBase::RuleSetOf(const character::Equipment* item, bool second) {
  const character::IItemView* view = item ? item->GetView() : nullptr;
  character::ViewRuleSet* rules = view ? view->GetViewRules(second) : nullptr;
  return rules ? *rules : character::ViewRuleTable::Get(character::ViewRuleTable::kDefaultIndex);
}

// The one flag picks the item, its rule set and the record together. They must stay matched, or
// one item's result would land in the other's record.
void CharacterViewBase::EvaluateItemFlags(bool second) {
  RuleSetOf(second ? GetSecondItem() : GetCurrentItem(), second).Evaluate(*this, second ? recordB_ : recordA_);
}

void CharacterViewBase::RefreshItemFlags(const character::Equipment* item) {
  if (!item) return;
  // Two separate tests rather than an else, because the same item can be active and selected at
  // once and then needs both records renewed.
  if (item == GetCurrentItem()) EvaluateItemFlags(false);
  if (item == GetSecondItem()) EvaluateItemFlags(true);
}

bool CharacterViewBase::GetItemFlagResult(bool second) {
  return RuleSetOf(second ? GetSecondItem() : GetCurrentItem(), second)
      .ReadResult(*this, second ? recordB_ : recordA_);
}

// Renderer visibility reads this flag from the character, so a change has to be applied here.
void CharacterViewBase::OnFlagBChanged() {
  Note("OnFlagBChanged");
  if (character_) UpdateRendererVisibility();
}

// The base view has no hit parts, so each collider maps to 0; views that have them override this.
int32_t CharacterViewBase::GetHitPart(engine::Ref<engine::Component> collider) {
  (void)collider;
  return 0;
}

void CharacterViewBase::PlayEffect(const std::any& a, const std::any& b) {
  Note("PlayEffect");
  const auto* pa = std::any_cast<engine::Vector3>(&a);
  const auto* pb = std::any_cast<engine::Vector3>(&b);
  if (!pa || !pb) {
    Log::Error("CharacterView: an impact without its two points");
    return;
  }
  PlayImpact(*pa, *pb);
}

// Stores the pairs and hands on to the overload that gives feedback. That one compares previous
// with the character's own display pair, not with current, so the character must already hold the
// new pair when this is called.
void CharacterViewBase::OnDisplayPairChanged(character::IdPair previous, character::IdPair current) {
  Note("OnDisplayPairChanged");
  lastPreviousPair = previous;
  lastPair = current;
  OnDisplayPairChanged(previous, character_ ? character_->GetDisplayMode() : std::nullopt, nullptr);
}

void CharacterViewBase::Refresh() {
  Note("Refresh");
  GuardedRefresh();
}

void CharacterViewBase::OnShot(int32_t signal, bool local) {
  Note("OnShot");
  (void)signal, (void)local;
}

// ---- refresh ----

void CharacterViewBase::OnReplayStart(float) { GuardedRefresh(); }
// State can jump at either end of a replay, so the view is rebuilt from the character instead of
// waiting for change callbacks.
void CharacterViewBase::OnReplayEnd(float) { GuardedRefresh(); }

// The flag stops recursion: something called during a refresh may ask for a refresh itself, and
// that inner request is dropped.
void CharacterViewBase::GuardedRefresh() {
  if (refreshing_ || !character_) return;
  refreshing_ = true;
  RefreshPresentation();
  refreshing_ = false;
}

// The first value goes into the animator, then the animator settles, then the second value follows
// into the normal or the blocked sink. CatchUpAnimator has to come last, since the settling steps
// would otherwise run on past the action's true position.
void CharacterViewBase::RefreshPresentation() {
  UpdateRendererVisibility();
  engine::Quaternion v = FirstValueFilterB(FirstValueFilterA(FirstValueSource()));
  FirstValueSink(character_->GetMotionState(), v);
  if (AnimatorReady()) {
    // Four steps of 0.3 let the animator run through 1.2 seconds, so blends begun by the first
    // value can finish before the second is applied.
    for (int i = 0; i < 4; ++i) animator_->Update(0.3f);
  }
  v = SecondValueFilterB(SecondValueFilterA(SecondValueSource()));
  if (character_->IsBlocked()) {
    SecondValueBlockedSink(v);
  } else {
    SecondValueSink(v);
  }
  CatchUpAnimator();
}

// Brings the animator to where the current action should be by now. An action started at 10.0 and
// seen at 10.4 is advanced by 0.4; action 0 gets just the zero step.
void CharacterViewBase::CatchUpAnimator() {
  if (!AnimatorReady() || !character_) return;
  animator_->Update(0);
  if (character_->GetActionId() == 0) return;
  // A replay may start before the action did: never step back.
  const float elapsed = BattleNow() - character_->GetActionRef().StartTime;
  if (elapsed > 0) animator_->Update(elapsed);
}

// ---- visibility ----

void CharacterViewBase::SetRenderersEnabled(bool on) {
  // Entries may be empty references, which are skipped.
  for (const auto& r : renderers_) {
    if (r) r->SetEnabled(on);
  }
}

// Renderers are on only with a character whose flag B is set and a view that is not hidden. The
// held item is refreshed only when the view is shown.
void CharacterViewBase::UpdateRendererVisibility() {
  if (!character_ || !character_->GetFlagB() || hidden_) {
    SetRenderersEnabled(false);
    return;
  }
  SetRenderersEnabled(true);
  if (character_->GetActiveEquipment()) RefreshHeldItemView();
}

void CharacterViewBase::SetHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  // Raised after hidden_ is set but before the renderers follow, and also without a character. A
  // listener that asks IsShown already gets the new answer.
  VisibilityChanged();
  if (!character_) return;
  if (!character_->GetFlagB()) {
    SetRenderersEnabled(false);
    return;
  }
  SetRenderersEnabled(!hidden);
  if (character_->GetActiveEquipment()) RefreshHeldItemView();
}

bool CharacterViewBase::IsShown() const { return !hidden_ && character_ && character_->GetFlagB(); }

// ---- feedback ----

bool CharacterViewBase::ShouldShowFeedback() const {
  // The local player's own view always gives feedback. The cast is needed because IsFirstMode is
  // not const. A body view goes on to the checks below and gives feedback only while the battle's
  // focus is on its character.
  if (!const_cast<CharacterViewBase*>(this)->IsFirstMode()) return true;
  if (!character_) return false;
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  battle::IFocusTarget* focus = session ? session->GetFocusTarget() : nullptr;
  if (!focus) return false;
  // The focus can be the character's camera anchor, its linked object or its agent, so the three
  // are tried in turn.
  if (dynamic_cast<battle::IFocusTarget*>(character_->GetCameraAnchor().get()) == focus) return true;
  if (character_->GetLinkedObject() && dynamic_cast<battle::IFocusTarget*>(character_->GetLinkedObject()) == focus)
    return true;
  // Our focus targets are the characters' agents.
  return character_->IsFocused();
}

void CharacterViewBase::OnHit(int32_t zone, const ViewHitRecord& record, engine::Vector3 point,
                              engine::Vector3 direction) {
  (void)zone, (void)record, (void)direction;
  // Effects and sounds are meant for the watched character; hits on others stop here.
  if (!ShouldShowFeedback()) return;
  if (battle::BattleManager* manager = battle::BattleManager::GetInstance())
    manager->NotifyHit(character_, point, false);
  ui::AudioHelper::PostEvent(kHitEvent, gameObject());
  if (const config::CharacterSoundRow* row = character_->GetSoundRow())
    ui::AudioHelper::PostEvent(row->GetColumn3(), gameObject());
}

// Only enemy shots count: the character's own shots, those of team mates and those of a shooter
// the session does not know are ignored.
void CharacterViewBase::OnNearMiss(const NearMissShot& shot, std::span<const engine::Vector3> endPoints) {
  if (!character_ || endPoints.empty() || !ShouldShowFeedback()) return;
  if (shot.ShooterId == character_->GetCharacterId()) return;
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  battle::IBattleCharacter* shooter = session ? session->FindCharacter(shot.ShooterId) : nullptr;
  if (!shooter || shooter->GetTeamId() == character_->GetTeamId()) return;
  // Measures from the leaned view point to the segment between the shot's origin and its first end
  // point; further end points are not looked at.
  const float d = render::SceneQueryUtil::DistanceToSegment(character_->GetLeanedViewPoint(), shot.Origin,
                                                            endPoints.front());
  // The limit itself is outside: with a limit of 2, a shot passing at 2 is ignored and one at 1.9
  // is reported.
  if (d >= ViewSettings().NearMissDistance) return;
  if (battle::BattleManager* manager = battle::BattleManager::GetInstance())
    manager->NotifyNearMiss(character_, shot.Origin);
}

void CharacterViewBase::OnNearMiss(const net::IBattleMessage* shot, std::span<const engine::Vector3> endPoints) {
  // The received shots message; other messages and shots without a ray tell nothing.
  const auto* message = dynamic_cast<const net::BattleMessage20*>(shot);
  if (!message || message->Data.Field3.GetCount() == 0) return;
  NearMissShot decoded;
  decoded.ShooterId = message->Data.Field1.value;
  // Takes the origin from the first ray only, which matches the use of the first end point in the
  // other overload. The count check above makes item 0 valid.
  decoded.Origin = battle::NetConvert::ToVector3(message->Data.Field3.GetItem(0).Ray.Field1);
  OnNearMiss(decoded, endPoints);
}

void CharacterViewBase::NotifyHudSignal() {
  if (battle::BattleManager* manager = battle::BattleManager::GetInstance()) manager->RaiseHitIndicator();
}

void CharacterViewBase::OnDisplayPairChanged(character::IdPair previous, std::optional<int32_t> reason,
                                             const ViewHitRecord* record) {
  (void)record;
  if (!character_ || (reason && *reason == 90)) return;
  // One 32-bit number per pair: second value high, first value low.
  auto packed = [](character::IdPair p) {
    return (static_cast<uint32_t>(p.Second) << 16) | (static_cast<uint32_t>(p.First) & 0xFFFFu);
  };
  // Only a drop gives feedback, and the second value outweighs the first. Going from first 100,
  // second 50 (3276900) to first 80, second 50 (3276880) is a drop; from first 100, second 0 (100)
  // to first 10, second 1 (65546) is a rise and returns here.
  if (packed(character_->GetDisplayPair()) >= packed(previous)) return;
  if (!ShouldShowFeedback() || character_->GetBodyOverride()) return;
  // The change's position, when its message gave one, is where the hit came from.
  if (battle::BattleManager* manager = battle::BattleManager::GetInstance())
    manager->NotifyHit(character_, character_->GetDisplayExtra(), true);
}

void CharacterViewBase::PlayImpact(engine::Vector3 a, engine::Vector3 b) {
  (void)a, (void)b;
  if (!character_) return;
  const int id = ViewSettings().ImpactEffectId;
  // An effect id of 0 in the settings turns the impact effect off.
  if (id == 0) return;
  const engine::Quaternion aim = character_->GetAimRotationValue();
  // Both points are ignored: the effect appears 0.2 units in front of the view point along the aim
  // and is turned with it.
  battle::EffectSpawner::PlayConfiguredEffect(id, character_->GetViewPoint() + aim * engine::Vector3(0, 0, 0.2f), aim);
}

// ---- hierarchy ----

engine::Ref<engine::Transform> CharacterViewBase::FindChild(std::string_view name) const {
  return TransformUtil::FindDeep(const_cast<CharacterViewBase*>(this)->transform(), name);
}

void CharacterViewBase::DisableObject(const engine::Ref<engine::Component>& component) {
  if (component) component->gameObject()->SetActive(false);
}

// The old bone is unregistered before the new one takes its place, so at most one bone of this
// view is registered. An empty reference just clears it.
void CharacterViewBase::SetEmitterBone(engine::Ref<engine::Transform> bone) {
  if (emitterBone_) battle::BattleAudio::UnregisterEmitter(emitterBone_->gameObject());
  emitterBone_ = std::move(bone);
  if (emitterBone_) battle::BattleAudio::RegisterEmitter(emitterBone_->gameObject(), false);
}

// ---- move target ----

void CharacterViewBase::SetMoveTargetTracking(bool on) {
  // Repeating the current value changes nothing, so a second call with true does not push the
  // start frame back.
  if (on == moveTargetTracking_) return;
  moveTargetTracking_ = on;
  if (on) {
    // Tracking turned on in frame 100 gives targets from frame 101; until then ComputeMoveTarget
    // returns zero. Turning it off sets a start frame that is not reached in practice.
    moveTargetValidFrom_ = engine::Time::frameCount() + 1;
  } else {
    moveTargetValidFrom_ = INT32_MAX;
    moveTarget_ = {};
  }
}

engine::Vector2 CharacterViewBase::ComputeMoveTarget() {
  if (!character_ || engine::Time::frameCount() < moveTargetValidFrom_) {
    moveTarget_ = {};
    return moveTarget_;
  }
  // Turns the world velocity into the character's own axes, so the result means sideways and
  // forward whatever way it faces.
  const engine::Vector3 local = engine::Quaternion::Inverse(character_->GetRotation()) * character_->GetVelocity();
  const float speed = character_->GetReferenceSpeed();
  if (speed <= 0) {  // no reference speed: no target rather than an infinite one
    moveTarget_ = {};
    return moveTarget_;
  }
  // Motion state 41 takes the vertical axis in place of the forward one.
  const float second = character_->GetMotionState() == 41 ? local.y : local.z;
  // The result is a share of the reference speed and is not clamped. With a reference of 3, a
  // local velocity of (1.5, 0, 3) gives (0.5, 1), and a faster character exceeds 1.
  moveTarget_ = engine::Vector2(local.x / speed, second / speed);
  return moveTarget_;
}

// ---- sounds ----

void CharacterViewBase::PlayMotionStateSounds(int32_t previous) {
  // Only the one-shot sounds depend on a character. The loop hook after this block runs
  // regardless, so an override of it must cope with having none.
  if (character_) {
    const int32_t current = character_->GetMotionState();
    const bool first = IsFirstMode();
    for (int32_t id : config::MotionChangeSounds(config::ConfigTables::GetMotionSoundTable(),
                                                 config::ConfigTables::GetMotionTransitionSoundTable(), previous,
                                                 current, !first))
      ui::AudioHelper::PostEventById(static_cast<uint32_t>(id), gameObject());
  }
  // The movement loop follows the new state at once rather than at the next tick.
  OnMotionStateSound();
}

// Kind 6 alone has a name; other kinds return null, which the caller has to check.
const char* CharacterViewBase::GetSoundName(int kind) {
  if (kind != 6) return nullptr;
  return IsFirstMode() ? "Play_Body_Cue" : "Play_Local_Cue";
}

void CharacterViewBase::PostVariantSound(std::string_view prefix) {
  std::string name(prefix);
  // The first mode is the body seen from outside and so takes the third-person ending: a prefix
  // Play_X becomes Play_X_3P there and Play_X_1P in the local view.
  name += IsFirstMode() ? "_3P" : "_1P";
  ui::AudioHelper::PostEvent(name, gameObject());
}

void CharacterViewBase::PostSwitchedVariantSound(std::string_view prefix) {
  if (character_ && character_->GetSoundRow()) {
    const platform::SoundGroup& group = platform::SoundSwitchGroups::Get(0);
    // The switch is set before the event is posted, because the event picks its variant by the
    // value in force at that moment.
    ui::AudioHelper::SetSwitch(group.Group, group.Value(character_->GetSoundRow()->GetColumn9()), gameObject());
  }
  PostVariantSound(prefix);
}

// Maps a surface type to an index in the sound group's values. Type 8 falls in the first range and
// gives 11, type 24 in the second gives 11 too, and type 12 matches nothing and takes the default
// 3.
int CharacterViewBase::SurfaceSwitchIndex(int t) {
  if (t == 3) return 7;
  if ((t >= 6 && t <= 11) || (t >= 23 && t <= 25)) return 11;
  switch (t) {
    case 28: return 6;
    case 29: return 2;
    case 30: return 9;
    case 31: return 0;
    default: return 3;
  }
}

// The switch goes on the animator's object, not on the view's own object where the other sounds
// here are posted, so without an animator there is nothing to set.
void CharacterViewBase::SetSurfaceSwitch(int32_t t) {
  if (!animator_) return;
  const platform::SoundGroup& group = platform::SoundSwitchGroups::Get(4);
  ui::AudioHelper::SetSwitch(group.Group, group.Value(SurfaceSwitchIndex(t)), animator_->gameObject());
}

void CharacterViewBase::UpdateMoveLoopSound() {
  if (!character_) return;
  const int s = character_->GetMotionState();
  // Speed is compared squared, so moveLoopThreshold_ is a squared speed as well: a value of 4
  // stands for a speed of 2.
  const float speed2 = character_->GetVelocity().sqrMagnitude();
  const int variant = IsFirstMode() ? 0 : 1;
  // The flag makes start and stop events alternate, one per change, though this runs every tick.
  // Starting needs a speed above the threshold and stopping one below it, so at exactly the
  // threshold a movement state keeps what it has.
  if (moveLoopPlaying_) {
    if (!IsStillState(s) && !character_->IsBlocked() && IsMovementState(s) && speed2 >= moveLoopThreshold_) return;
    ui::AudioHelper::PostEvent(kMoveLoopStop[variant], gameObject());
    moveLoopPlaying_ = false;
  } else if (IsMovementState(s) && speed2 > moveLoopThreshold_) {
    ui::AudioHelper::PostEvent(kMoveLoopStart[variant], gameObject());
    moveLoopPlaying_ = true;
  }
}

}  // namespace kestrel::presentation
