/*
 * Shows battle scene objects on pooled game objects. Bind ties a view to a model and an entity and
 * applies the model's pose through the virtual setters, later changes come in through the same
 * setters, and Dispose unties both and gives the object back to the pool. The derived views change
 * how a pose reaches the transform (eased, through a rigid body, or with a mount offset) or add
 * state of their own on top of Bind and Dispose. Clone and RemapReferences keep a copy from
 * sharing its source's model, entity, listeners or child objects.
 */
#include "world/scene_objects/PhysicsObjectView.h"

#include "battle/DelayedCall.h"
#include "battle/audio/BattleAudio.h"
#include "battle/buffs/BuffSet.h"
#include "battle/commands/TargetInterfaces.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/modes/ObjectiveController.h"
#include "battle/util/BoundsVolume.h"
#include "character/items/DeviceSupport.h"
#include "config/tables/physics_tables.gen.h"
#include "core/ListPool.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/instances/GameComponents.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Transform.h"
#include "render/pool/ObjectPool.h"
#include "world/GameLayers.h"
#include "world/level/BodyTrigger.h"
#include "settings/BattleSettings.h"

namespace kestrel::world {

using ecs::EntityWorldHost;

namespace {
// Null while no controller exists. Callers test for that, so a view also works without one;
// ApplyMode then takes the state as 0.
battle::ObjectiveController* Feedback() {
  return battle::ObjectiveController::HasInstance() ? battle::ObjectiveController::GetInstance().get() : nullptr;
}
const settings::BattleSettings::SceneObjectGroup& Tuning() {
  return settings::BattleSettings::GetInstance().SceneObjectSettings;
}
}  // namespace

// ---- PhysicsObjectView

void PhysicsObjectView::Awake() {
  entityBehaviour_ = GetComponent<ecs::EntityBehaviour>();
  renderers_ = gameObject()->GetComponentsInChildren<engine::Renderer>(true);
  battle::BattleAudio::RegisterEmitter(gameObject(), false);
  // Pairs the registration with its removal: OnDestroy unregisters only when this is set, and
  // Clone clears it because the copy's game object has not been registered by the copy.
  registered_ = true;
}

void PhysicsObjectView::OnDestroy() {
  if (registered_) battle::BattleAudio::UnregisterEmitter(gameObject());
  registered_ = false;
  // A view destroyed while bound still frees the entity it made.
  if (!entityBehaviour_ && EntityWorldHost::IsAlive(entity_)) EntityWorldHost::GetWorld().DestroyEntity(entity_);
}

void PhysicsObjectView::Bind(battle::ISceneObject* model) {
  // Set before the setters run, because overrides such as SmoothedObjectView::SetActive and
  // StatusDeviceView::SetActive read the model through GetModel.
  model_ = model;
  transform()->SetLocalScale(engine::Vector3(1, 1, 1));
  // A model without a pose interface, or a null one, leaves the active state and rotation as the
  // pooled object last had them. Rotation goes before position because
  // StatusDeviceView::SetPosition uses the rotation already on the transform.
  if (auto* pose = dynamic_cast<battle::IScenePose*>(model)) {
    SetActive(pose->IsActive());
    SetRotation(pose->GetRotation());
  }
  if (model) SetPosition(model->GetPosition());
  highlighted_ = false;
  // With an EntityBehaviour the entity belongs to that component and is only referred to here.
  // Otherwise the view makes its own, and keeps a living one when it is bound again without a
  // Dispose between, so no second entity is left behind.
  if (entityBehaviour_) {
    entity_ = entityBehaviour_->GetEntityRef();
  } else if (!EntityWorldHost::IsAlive(entity_)) {
    entity_ = EntityWorldHost::GetWorld().CreateEntity();
  }
  // An entity that answers for an object (its interaction and owner steps read the id) takes the model's id:
  // the prefab cannot know it, and a pooled view is bound to one object after another.
  if (model && EntityWorldHost::IsAlive(entity_) && EntityWorldHost::HasComponent<ecs::ObjectId>(entity_))
    EntityWorldHost::GetComponentValue<ecs::ObjectId>(entity_).Id = model->GetId();
}

void PhysicsObjectView::SetActive(bool active) { gameObject()->SetActive(active); }

void PhysicsObjectView::SetPosition(const engine::Vector3& position) { transform()->SetPosition(position); }

void PhysicsObjectView::SetRotation(const engine::Quaternion& rotation) { transform()->SetRotation(rotation); }

void PhysicsObjectView::SetSoundSwitch(int32_t group, int32_t state) {
  battle::BattleAudio::SetSwitch(group, state, gameObject());
}

void PhysicsObjectView::PlaySound(uint32_t soundId) { battle::BattleAudio::Play(soundId, gameObject()); }

void PhysicsObjectView::Dispose() {
  model_ = nullptr;
  // Only an entity the view made itself is destroyed; one from an EntityBehaviour stays with that
  // component. The reference is then cleared, so that the next Bind makes or fetches an entity
  // afresh.
  if (!entityBehaviour_ && EntityWorldHost::IsAlive(entity_)) EntityWorldHost::GetWorld().DestroyEntity(entity_);
  entity_ = {};
  // Comes last, since the pool may hand the object out again and the old model and entity must be
  // gone by then.
  render::ObjectPool::DespawnStatic(gameObject());
}

engine::Vector3 PhysicsObjectView::GetModelPosition() const {
  // An unbound view answers with the zero vector, which a model at the origin gives too;
  // GetModelId tells the two apart by its empty result.
  return model_ ? model_->GetPosition() : engine::Vector3();
}

std::optional<ecs::PackedId> PhysicsObjectView::GetModelId() const {
  if (!model_) return std::nullopt;
  return model_->GetId();
}

void PhysicsObjectView::UpdateHighlight() {
  auto* holder = dynamic_cast<battle::IBattleObject*>(model_);
  battle::BuffSet* buffs = holder ? holder->GetBuffSet() : nullptr;
  const bool tagged = buffs && buffs->HasTag(kHighlightTag);
  // Compares with the state last applied, so the renderers are written only when the tag comes or
  // goes, not on each call.
  if (tagged == highlighted_ || renderers_.empty()) return;
  highlighted_ = tagged;
  engine::MaterialPropertyBlock block;
  block.SetVector(kHighlightProperty, tagged ? engine::Vector4(5, 0, 0, 0) : engine::Vector4(0, 0, 0, 0));
  // The list was gathered once in Awake, so a renderer destroyed since then is passed over.
  for (const auto& r : renderers_) {
    if (r) r->SetPropertyBlock(block);
  }
}

void PhysicsObjectView::SwitchColliders(bool on) {
  for (const auto& c : colliders) {
    if (c) c->SetEnabled(on);
  }
}

std::unique_ptr<engine::Component> PhysicsObjectView::Clone() const {
  auto copy = std::unique_ptr<PhysicsObjectView>(new PhysicsObjectView(*this));
  // The copy constructor took over the source's binding. With entity_ kept, two views would refer
  // to one entity and the first Dispose could destroy it under the other.
  copy->model_ = nullptr;
  copy->entity_ = {};
  copy->registered_ = false;
  return copy;
}

void PhysicsObjectView::RemapReferences(const engine::CloneMap& map) {
  animatedRoot = map.Remap(animatedRoot);
  extraReference = map.Remap(extraReference);
  for (auto& p : parts) p = map.Remap(p);
  for (auto& c : colliders) c = map.Remap(c);
}

// ---- SmoothedObjectView

void SmoothedObjectView::SetActive(bool active) {
  PhysicsObjectView::SetActive(active);
  // Jumps straight to the model's place on activation; otherwise a reused view would glide in from
  // wherever it was last shown.
  if (active && GetModel()) {
    targetPosition_ = GetModel()->GetPosition();
    transform()->SetPosition(targetPosition_);
  }
}

void SmoothedObjectView::Update() {
  if (!smoothingOn) return;
  // Covers a fixed share of the remaining way per frame: with smoothing at 0.5, a distance of 8
  // becomes 4, then 2, then 1. The pace therefore follows the frame rate.
  transform()->SetPosition(engine::Vector3::Lerp(transform()->position(), targetPosition_, smoothing));
}

std::unique_ptr<engine::Component> SmoothedObjectView::Clone() const {
  auto copy = std::unique_ptr<SmoothedObjectView>(new SmoothedObjectView(*this));
  return copy;
}

// ---- RigidbodyObjectView

void RigidbodyObjectView::Bind(battle::ISceneObject* model) {
  PhysicsObjectView::Bind(model);
  body_ = GetComponent<engine::Rigidbody>();
}

void RigidbodyObjectView::SetPosition(const engine::Vector3& position) {
  // The body and the transform are both written, so that GetBodyPosition and readers of the
  // transform get the same place straight away.
  if (body_) body_->SetPosition(position);
  transform()->SetPosition(position);
}

void RigidbodyObjectView::SetRotation(const engine::Quaternion& rotation) {
  if (body_) body_->SetRotation(rotation);
  transform()->SetRotation(rotation);
}

engine::Vector3 RigidbodyObjectView::GetBodyPosition() const {
  return body_ ? body_->position() : transform()->position();
}

std::unique_ptr<engine::Component> RigidbodyObjectView::Clone() const {
  auto copy = std::unique_ptr<RigidbodyObjectView>(new RigidbodyObjectView(*this));
  // Still the source's rigid body at this point; Bind looks up the copy's own, and until then the
  // setters move the transform alone.
  copy->body_ = {};
  return copy;
}

// ---- ModeThrowableView

void ModeThrowableView::Bind(battle::ISceneObject* model) {
  // The base call must be first: it sets the model and the entity that ApplyState reads.
  PhysicsObjectView::Bind(model);
  LinkTargetTrigger(model);
  ApplyState();
  // The flag keeps a view bound twice without a Dispose from being added twice. When no controller
  // exists at this moment, the view stays unsubscribed until a later Bind finds one.
  if (battle::ObjectiveController* feedback = Feedback(); feedback && !subscribed_) {
    feedback->StateChanged.Add(battle::ContextEvent<>::HandlerType::Bind<&ModeThrowableView::ApplyMode>(*this));
    subscribed_ = true;
  }
  // The event reports later changes only, so the present state is applied once by hand.
  ApplyMode();
}

void ModeThrowableView::Dispose() {
  // Unsubscribes before the base puts the object back in the pool; a handler left behind would
  // keep switching the objects of an unbound view.
  if (battle::ObjectiveController* feedback = Feedback(); feedback && subscribed_) {
    feedback->StateChanged.Remove(battle::ContextEvent<>::HandlerType::Bind<&ModeThrowableView::ApplyMode>(*this));
  }
  subscribed_ = false;
  PhysicsObjectView::Dispose();
}

void ModeThrowableView::SetPosition(const engine::Vector3& position) {
  PhysicsObjectView::SetPosition(position);
  // Each position write is passed on to the controller, including the one made inside the base
  // Bind.
  if (battle::ObjectiveController* feedback = Feedback()) feedback->SetDevicePosition(position);
}

void ModeThrowableView::ApplyState() {
  const auto* source = dynamic_cast<const IModeStateSource*>(GetModel());
  const std::optional<uint8_t> state = source ? source->GetModeState() : std::nullopt;
  ecs::EntityId& entity = GetEntityRef();
  if (!EntityWorldHost::IsAlive(entity)) return;
  // A state of 2 puts a component holding 2 on the entity; no state takes away a component left
  // there. The removal matters for an entity that outlives one binding, as an EntityBehaviour's
  // can, since it could still show the former model's state.
  if (state) {
    EntityWorldHost::SetComponentValue<ModeStateComponent>(entity, ModeStateComponent{*state});
  } else if (EntityWorldHost::HasComponent<ModeStateComponent>(entity)) {
    EntityWorldHost::RemoveComponentValue<ModeStateComponent>(entity);
  }
}

void ModeThrowableView::ApplyMode() {
  battle::ObjectiveController* feedback = Feedback();
  const int mode = feedback ? feedback->GetState() : 0;
  // State 2 shows the first object and hides the second, state 3 does the reverse, and any other
  // state, such as the 0 used without a controller, hides both.
  if (mode2Object) mode2Object->SetActive(mode == 2);
  if (mode3Object) mode3Object->SetActive(mode == 3);
  // Runs on each call made in this state, so binding a view while the state already holds plays
  // the effect too.
  if (mode == kEffectMode && GetModel() && GetModel()->GetData()) {
    const auto* pose = dynamic_cast<battle::IScenePose*>(GetModel());
    battle::EffectSpawner::PlayConfiguredEffect(GetModel()->GetData()->GetEffectId16(), GetModel()->GetPosition(),
                                                pose ? pose->GetRotation() : engine::Quaternion::identity());
  }
}

std::unique_ptr<engine::Component> ModeThrowableView::Clone() const {
  auto copy = std::unique_ptr<ModeThrowableView>(new ModeThrowableView(*this));
  // The controller's handler is bound to the source view, so the copy has to subscribe for itself
  // in its own Bind.
  copy->subscribed_ = false;
  return copy;
}

void ModeThrowableView::RemapReferences(const engine::CloneMap& map) {
  PhysicsObjectView::RemapReferences(map);
  mode2Object = map.Remap(mode2Object);
  mode3Object = map.Remap(mode3Object);
}

engine::GameObject* ModeThrowableView::GetTargetTrigger() const {
  engine::Ref<engine::Transform> child = transform()->Find(character::DeviceTargetTracker::kTriggerName);
  return child ? child->gameObject().get() : nullptr;
}

void ModeThrowableView::LinkTargetTrigger(battle::ISceneObject* model) {
  engine::Ref<character::PackedIdHolder> holder = gameObject()->GetComponent<character::PackedIdHolder>();
  if (!holder) holder = gameObject()->AddComponent<character::PackedIdHolder>();
  // Renewed at each Bind, while the trigger child below is built once. The child links to the
  // holder and not to an id, so it follows the new model without being rebuilt; a null model
  // empties the id.
  holder->SetId(model ? std::optional<ecs::PackedId>(model->GetId()) : std::nullopt);
  if (GetTargetTrigger()) return;
  engine::Ref<engine::GameObject> child = engine::GameObject::Create(character::DeviceTargetTracker::kTriggerName);
  child->SetLayer(GameLayers::kBoardTrigger);
  child->SetTag(character::DeviceTargetTracker::kTriggerTag);
  child->transform()->SetParent(transform(), false);
  child->AddComponent<character::DeviceTargetLink>()->Target = holder;
  engine::Ref<engine::BoxCollider> box = child->AddComponent<engine::BoxCollider>();
  // Half the height lifts the box onto the object's origin: a height of 2 gives a centre at 1 and
  // a box from 0 to 2.
  box->SetCenter({0, targetTriggerSize.y * 0.5f, 0});
  box->SetSize(targetTriggerSize);
  box->SetIsTrigger(true);
  // The character's sensor hears volumes, not colliders: the box becomes the volume's shape.
  MakeBodyTrigger(*child->AddComponent<battle::BoundsVolume>(), box);
}

// ---- StatusDeviceView

void StatusDeviceView::SetRotation(const engine::Quaternion& rotation) {
  // The mount rotation is multiplied on the right, so it turns the device about its own axes after
  // the model's rotation.
  transform()->SetRotation(rotation * Tuning().GetMountRotation());
}

void StatusDeviceView::SetPosition(const engine::Vector3& position) {
  // The offset is turned by the transform's present rotation, mount included: an offset of (0, 0,
  // 1) on a transform turned 90 degrees about y moves the device by (1, 0, 0). SetRotation must
  // therefore have run first.
  transform()->SetPosition(position + transform()->rotation() * Tuning().DeviceMountPosition);
}

void StatusDeviceView::SetActive(bool active) {
  // Works out the mounted pose from the model again before the object is shown, in the order the
  // offset needs, so it does not appear at an old place. Without a pose interface only the active
  // state changes.
  if (auto* pose = dynamic_cast<battle::IScenePose*>(GetModel())) {
    transform()->SetRotation(pose->GetRotation() * Tuning().GetMountRotation());
    transform()->SetPosition(GetModel()->GetPosition() + transform()->rotation() * Tuning().DeviceMountPosition);
  }
  PhysicsObjectView::SetActive(active);
}

std::unique_ptr<engine::Component> StatusDeviceView::Clone() const {
  return std::unique_ptr<StatusDeviceView>(new StatusDeviceView(*this));
}

// ---- AnchoredDeviceView

void AnchoredDeviceView::Dispose() {
  if (!Disposed.Empty()) {
    // The listeners are moved to a local copy and cleared before the call, so a handler that
    // disposes the view again does not raise them twice. They run ahead of the base Dispose, while
    // the model and entity can still be read.
    const battle::ContextEvent<AnchoredDeviceView*> once = Disposed;
    Disposed.Clear();
    once.Raise(this);
  }
  PhysicsObjectView::Dispose();
}

std::unique_ptr<engine::Component> AnchoredDeviceView::Clone() const {
  auto copy = std::unique_ptr<AnchoredDeviceView>(new AnchoredDeviceView(*this));
  // The listeners subscribed to the source; kept here, they would also be called when the copy is
  // disposed.
  copy->Disposed.Clear();
  return copy;
}

void AnchoredDeviceView::RemapReferences(const engine::CloneMap& map) {
  PhysicsObjectView::RemapReferences(map);
  anchorObject = map.Remap(anchorObject);
}

// ---- AfterimageView

engine::Ref<engine::GameObject> ShowShortLivedCopy(const engine::Ref<engine::GameObject>& source, float lifetime) {
  if (!source) return nullptr;
  engine::Ref<engine::GameObject> copy = engine::Object::Instantiate(source);
  // The source may be an inactive template, and its copy has to be visible.
  copy->SetActive(true);
  engine::Ref<engine::Transform> from = source->transform();
  copy->transform()->SetLocalScale(from->localScale());
  // World position and rotation are taken over, but the scale is the source's local one, so
  // scaling by the source's parents does not carry over.
  copy->transform()->SetPositionAndRotation(from->position(), from->rotation());
  engine::Ref<engine::GameObject> keep = copy;
  // The callback holds its own reference, so the copy is destroyed after the lifetime whether or
  // not the caller keeps the returned one; a caller that does keep it must expect the object to be
  // gone by then.
  battle::DelayedCall::Run([keep] { engine::Object::Destroy(keep); }, lifetime);
  return copy;
}

engine::Ref<engine::GameObject> AfterimageView::ShowAfterimage() { return ShowShortLivedCopy(source, kLifetime); }

std::unique_ptr<engine::Component> AfterimageView::Clone() const {
  return std::unique_ptr<AfterimageView>(new AfterimageView(*this));
}

void AfterimageView::RemapReferences(const engine::CloneMap& map) {
  PhysicsObjectView::RemapReferences(map);
  // Without this a cloned view would make its afterimages from the original's object, at the
  // original's pose.
  source = map.Remap(source);
}

}  // namespace kestrel::world
