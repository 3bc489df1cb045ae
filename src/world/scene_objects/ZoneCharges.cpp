/*
 * Sets a thrown charge off and keeps its trigger zone in step with its life. Both a landing and an
 * expired timer end in Finish, which activates only a charge that was neither finished nor
 * released. Activation submits the state, the zone and the sound as commands and starts the row's
 * effect; OnRemoved submits the zone's removal under the same id. The model passes state changes
 * to its view, which switches one part on or off.
 */
#include "world/scene_objects/ZoneCharges.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "battle/effects/SceneEffect.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "config/tables/SceneObjectRules.h"
#include "config/tables/buff_tables.gen.h"
#include "engine/GameObject.h"
#include "world/scene_objects/ObjectRequestHelper.h"
#include "world/scene_objects/ObjectSupport.h"
#include "world/scene_objects/PhysicsObjectUtil.h"
#include "world/scene_objects/ThrownObjects.h"

namespace kestrel::world {

using engine::Quaternion;

ZoneChargeModel::ZoneChargeModel(ecs::PackedId id, const config::PhysicsObjectRow* data, int32_t teamId)
    : ViewedSceneObject(id, data, teamId, &TaggedModel<ZoneChargeTag>::Installers()) {}

// The new state is stored before the view is looked up, so it holds without a view and even when
// the cast throws.
void ZoneChargeModel::SetState(int32_t state) {
  if (state == state_) return;
  state_ = state;
  battle::ISceneObjectView* view = GetView();
  if (!view) return;
  auto* typed = dynamic_cast<IStateView*>(view);
  if (!typed) throw std::bad_cast();
  typed->OnModelState(state);
}

void ZoneChargeView::Bind(battle::ISceneObject* model) {
  SmoothedObjectView::Bind(model);
  auto* charge = dynamic_cast<ZoneChargeModel*>(model);
  // Catches up with a state set before the view was bound; a model of another class counts as 0,
  // which shows the part.
  OnModelState(charge ? charge->GetState() : 0);
}

void ZoneChargeView::OnModelState(int32_t state) {
  if (activePart) activePart->SetActive(state == 0);
}

std::unique_ptr<engine::Component> ZoneChargeView::Clone() const {
  return std::unique_ptr<ZoneChargeView>(new ZoneChargeView(*this));
}

void ZoneChargeView::RemapReferences(const engine::CloneMap& map) {
  SmoothedObjectView::RemapReferences(map);
  // The copied reference still points into the source object until the map replaces it.
  activePart = map.Remap(activePart);
}

namespace {
int activations = 0;
ZoneChargeWrapper::Timers timers;
}  // namespace

int ZoneChargeWrapper::GetActivations() { return activations; }
const ZoneChargeWrapper::Timers& ZoneChargeWrapper::GetTimers() { return timers; }

ZoneChargeWrapper::ZoneChargeWrapper(ecs::PackedId id, int32_t configId, int32_t team)
    : ThrowableObjectWrapper(std::make_unique<ZoneChargeModel>(id, support::RowOf(configId), team), configId) {}

void ZoneChargeWrapper::SendMoved(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c) {
  ObjectRequestHelper::SendMessage179(GetId(), a, b, c);
}

void ZoneChargeWrapper::StopAndReport() {
  PhysicsObjectUtil::StopAndReport(GetPhysicsBody(), GetViewedModel(), &ObjectRequestHelper::SendStopS1);
}

int32_t ZoneChargeWrapper::GetZoneId() const {
  ViewedSceneObject* model = GetViewedModel();
  if (!model || !model->GetData()) return 0;
  return config::ZoneIdOf(*model->GetData(), config::ConfigTables::GetBuffTable().get());
}

void ZoneChargeWrapper::Finish() {
  timerEnd_ = -1;
  // Read before the base's Finish, which may change both flags; a later call then finds false and
  // does not activate again.
  const bool first = !IsFinished() && !IsReleased();
  ThrowableObjectWrapper::Finish();
  if (first) Activate();
}

// At session time 12, 1.5 seconds gives a deadline of 13.5; negative, infinite or NaN input gives
// 12, due on the next check. A second call replaces the deadline.
void ZoneChargeWrapper::StartTimer(float seconds) {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  if (!session || IsFinished() || IsReleased()) return;
  // A time that is not a number runs out at once rather than never.
  timerEnd_ = session->GetNow() + (std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f);
  ++timers.started;
}

void ZoneChargeWrapper::UpdateFrame() {
  ThrowableObjectWrapper::UpdateFrame();
  if (timerEnd_ < 0) return;
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  // Without a session the deadline is kept and tested again on a later frame.
  if (!session || session->GetNow() < timerEnd_) return;
  timerEnd_ = -1;
  ++timers.ranOut;
  Finish();
}

void ZoneChargeWrapper::Activate() {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  if (session) ActivateAt(session->GetNow());
}

void ZoneChargeWrapper::ActivateAt(float time) {
  ZoneChargeModel* model = GetChargeModel();
  if (!model) return;
  ++activations;
  support::Submit(SetIntStateCommand::Get()->Init(model, 1));
  // The identity rotation keeps the zone unturned however the charge came to rest.
  support::Submit(AddTriggerZoneCommand::Get()->Init(GetId(), model->GetPosition(), Quaternion::identity(), GetZoneId()));
  // The charge's effect runs on the session clock under the charge's id: a rewind takes it back and a
  // replay starts it again at its own age, and it ends with its row's lifetime.
  if (model->GetData() && model->GetData()->GetEffectId17() != 0) {
    battle::SceneEffects::Spawn(GetId(), model->GetData()->GetEffectId17(), model->GetPosition(),
                                Quaternion::identity(), time);
  }
  support::PlaySoundCommand(model, kActiveSound);
}

// The model is read before the base's removal runs. The command goes out whether or not the charge
// went off.
void ZoneChargeWrapper::OnRemoved() {
  if (ViewedSceneObject* model = GetViewedModel()) {
    support::Submit(
        RemoveTriggerZoneCommand::Get()->Init(GetId(), model->GetPosition(), Quaternion::identity(), GetZoneId()));
  }
  ThrowableObjectWrapper::OnRemoved();
}

}  // namespace kestrel::world
