/*
 * Moves an object along a timed arc, forwards stick reports to the request helper, and settles
 * pending owner-state requests. The mover works frame by frame from Launch until its time runs
 * out, then lands exactly on the given end. The request system leaves a request on its entity
 * while the battle or HUD is not ready, and removes it once it is handled or found to be another
 * player's.
 */
#include "world/scene_objects/ObjectHelpers.h"

#include "battle/BattleContext.h"
#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "ecs/ComponentTypes.h"
#include "ecs/EntityWorldHost.h"
#include "engine/Time.h"
#include "world/scene_objects/ObjectRequestHelper.h"

namespace kestrel::world {

using engine::Vector3;

void BallisticMover::Launch(const BallisticLaunch& launch) {
  launch_ = launch;
  direction_ = (launch.end - launch.start).normalized();
  active_ = true;
  elapsed_ = 0;
  battle::CommandCenter::SetPosition(this, launch.start);
}

void BallisticMover::Update() {
  if (!active_) return;
  const float dt = engine::Time::deltaTime();
  // With a duration of 1, 0.95 elapsed and a frame of 0.1, the step would pass the end, so the
  // mover finishes instead. A duration of 0 finishes on the first update.
  if (launch_.duration > elapsed_ + dt) {
    const Vector3 p = Get(battle::prop::SetPosition{}) + direction_ * (dt * launch_.speed) +
                      Vector3(0, dt * launch_.verticalSpeed, 0);
    battle::CommandCenter::SetPosition(this, p);
    // Lowered after the move, so each step uses the speed from its start: at 5 with gravity 10 and
    // a 0.1 frame, the object rises 0.5 and the speed drops to 4.
    launch_.verticalSpeed -= dt * gravity;
    elapsed_ += dt;
  } else {
    Finish();
  }
}

void BallisticMover::Finish() {
  active_ = false;
  elapsed_ = 0;
  battle::CommandCenter::SetPosition(this, launch_.end);
}

Vector3 BallisticMover::Get(battle::prop::SetPosition) const { return transform()->position(); }

void BallisticMover::Set(battle::prop::SetPosition, const Vector3& position) { transform()->SetPosition(position); }

// The copy takes over gravity but no flight in progress; it stays idle until its own Launch.
std::unique_ptr<engine::Component> BallisticMover::Clone() const {
  auto copy = std::make_unique<BallisticMover>();
  copy->gravity = gravity;
  return copy;
}

void StickReporter::ReportPose(ecs::PackedId id, uint32_t value, Vector3 position, Vector3 euler) {
  ObjectRequestHelper::SendMessage128(id, static_cast<int32_t>(value), position, euler);
}

void StickReporter::ForwardEvent(ecs::PackedId, Vector3, Vector3, Vector3) {}

void StickReporter::ReportStick(ecs::PackedId id, const std::vector<uint64_t>& ids, Vector3 position, Vector3 euler) {
  // The request carries the pose; the protocol's form has no room for the ids.
  (void)ids;
  ObjectRequestHelper::SendMessage340(id, position, euler, Vector3());
}

namespace {
std::function<int()>& HudSource() {
  static std::function<int()> source;
  return source;
}
}  // namespace

void OwnerStateRequestSystem::SetHudStateSource(std::function<int()> source) { HudSource() = std::move(source); }

const ecs::ComponentBitSet& OwnerStateRequestSystem::RequestMask() {
  return ecs::ComponentTypeRegistry::GetMask<OwnerStateRequest, RequestingPlayer>();
}

void OwnerStateRequestSystem::Execute(ecs::EntityId entity) {
  const OwnerStateRequest request = ecs::EntityWorldHost::GetComponentValue<OwnerStateRequest>(entity);
  const uint8_t player = ecs::EntityWorldHost::GetComponentValue<RequestingPlayer>(entity).Value;
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  battle::IBattleAgent* agent = battle::BattleSession::GetLocalAgent();
  battle::IBattleCharacter* local = agent ? agent->GetCharacter() : nullptr;
  // Returning without removing the component keeps the request pending.
  if (!context || !local) return;
  if (player != local->GetCharacterId()) {
    ecs::EntityWorldHost::GetWorld().RemoveComponentValue<OwnerStateRequest>(entity);
    return;
  }
  if (HudSource() && HudSource()() != kReadyHudState) return;  // asked again next frame
  auto* target = dynamic_cast<ModeThrowable*>(context->FindWorldObject(request.target));
  auto* model = target ? dynamic_cast<ModeThrowableModel*>(target->GetViewedModel()) : nullptr;
  if (model) {
    model->SetState(player);
    if (auto* sender = ObjectRequestHelper::Sender()) sender->SendMessage657(request.target.value);
  }
  // Also reached when the target is gone or has no fitting model, so such a request is dropped
  // unsent rather than retried forever.
  ecs::EntityWorldHost::GetWorld().RemoveComponentValue<OwnerStateRequest>(entity);
}

}  // namespace kestrel::world
