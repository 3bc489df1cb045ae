#include "battle/features/BattleFeatures.h"

#include <memory>
#include <vector>

#include "battle/BattleManager.h"
#include "battle/commands/TargetInterfaces.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/SessionCameras.h"
#include "battle/session/Focus.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "engine/Renderer.h"
#include "battle/context/SceneObjectInterfaces.h"
#include "battle/features/AimStateFeed.h"
#include "battle/features/KillerCamera.h"
#include "battle/features/LodForcing.h"
#include "battle/features/OperationTargetArbiter.h"
#include "battle/features/RouteGuide.h"
#include "battle/features/TargetViewCamera.h"
#include "battle/features/Zones.h"

namespace kestrel::settings {

namespace {
/// A killer found among the battle's objects, for as long as it is there.
class BattleObjectKiller final : public IKillerTarget {
 public:
  explicit BattleObjectKiller(ecs::PackedId id) : id_(id) {}
  bool IsValid() const override {
    if (battle::ISceneObject* model = Model()) {
      auto* pose = dynamic_cast<battle::IScenePose*>(model);
      return !pose || pose->IsActive();
    }
    return static_cast<bool>(Transform());
  }
  engine::Vector3 GetKillerPosition() const override {
    if (battle::ISceneObject* model = Model()) return model->GetPosition();
    engine::Ref<engine::Transform> t = Transform();
    return t ? t->position() : engine::Vector3();
  }
  /// The killer's renderers.
  std::vector<const void*> GetHighlights() const override {
    std::vector<const void*> list;
    engine::Ref<engine::GameObject> root = Root();
    if (!root) return list;
    for (const engine::Ref<engine::Renderer>& renderer : root->GetComponentsInChildren<engine::Renderer>())
      list.push_back(renderer.get());
    return list;
  }

 private:
  battle::BattleContext* Context() const { return battle::BattleManager::GetBattleContext(); }
  // Characters are filed as buff owners; a killing round or charge is a scene object of the world.
  battle::IBattleObject* Object() const {
    battle::BattleContext* context = Context();
    return context ? context->FindBuffOwner(id_) : nullptr;
  }
  battle::ISceneObject* Model() const {
    battle::BattleContext* context = Context();
    if (!context || Object()) return nullptr;
    battle::IWorldObject* object = context->FindWorldObject(id_);
    return object ? object->GetModel() : nullptr;
  }
  engine::Ref<engine::Transform> Transform() const {
    battle::IBattleObject* object = Object();
    return object ? object->GetTransform() : engine::Ref<engine::Transform>();
  }
  engine::Ref<engine::GameObject> Root() const {
    if (battle::IBattleObject* object = Object()) return object->GetGameObject();
    auto* pose = dynamic_cast<battle::IScenePose*>(Model());
    battle::ISceneObjectView* view = pose ? pose->GetView() : nullptr;
    return view ? view->GetViewObject() : engine::Ref<engine::GameObject>();
  }
  ecs::PackedId id_;
};

struct Features {
  std::unique_ptr<RouteGuide> route;
  std::unique_ptr<TargetViewCamera> targetView;
  std::unique_ptr<TargetViewFocus> targetViewFocus;
  std::unique_ptr<KillerCamera> killer;
  std::unique_ptr<BattleObjectKiller> killerTarget;
  std::unique_ptr<FocusReturnTimer> focusReturn;
  AimStateFeed aim;
};
std::unique_ptr<Features>& Current() {
  static std::unique_ptr<Features> features;
  return features;
}
}  // namespace

RouteGuide* BattleFeatures::GetRouteGuide() { return Current() ? Current()->route.get() : nullptr; }

ecs::PackedId BattleFeatures::GetFollowedId() {
  battle::BattleContext* context = battle::BattleManager::GetBattleContext();
  const battle::CameraTargetRecord* followed = context ? context->GetCameraTargetRecord() : nullptr;
  if (!followed) return ecs::PackedId::FromInt64(0);
  switch (followed->kind) {
    case battle::ICameraTarget::kCharacterView: {
      battle::IBattleCharacter* character = battle::BattleSession::GetCharacterById(followed->characterId);
      return ecs::PackedId(character ? character->GetPackedId() : 0);
    }
    case battle::ICameraTarget::kDeviceView:
    case battle::ICameraTarget::kPropView:
      return followed->packedId;
    default:
      return ecs::PackedId::FromInt64(0);
  }
}

namespace {
battle::IBattleCharacter* CharacterWithId(battle::BattleContext* context, ecs::PackedId id) {
  if (!context || id == ecs::PackedId()) return nullptr;
  const auto matches = [id](battle::IBattleAgent* agent) -> battle::IBattleCharacter* {
    battle::IBattleCharacter* character = agent ? agent->GetCharacter() : nullptr;
    return character && character->GetPackedId() == id.value ? character : nullptr;
  };
  if (battle::IBattleCharacter* local = matches(context->GetLocalAgent())) return local;
  for (const auto& [number, agent] : context->GetPlayers()) {
    if (battle::IBattleCharacter* character = matches(agent)) return character;
  }
  return nullptr;
}
}  // namespace

namespace {
/// The zone screen effect is a component of the battle manager: added to the current one when none is alive.
void AttachZoneScreenEffect() {
  if (ZoneScreenEffect::GetInstance()) return;
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  if (!manager || !manager->gameObject()) return;
  manager->gameObject()->AddComponent<ZoneScreenEffect>();
  if (ZoneScreenEffect* effect = ZoneScreenEffect::GetInstance()) effect->BindRigPart();
}
}  // namespace

void BattleFeatures::Begin() {
  LodForcing::GetInstance().Init();
  auto features = std::make_unique<Features>();
  features->route = std::make_unique<RouteGuide>(
      [](ecs::PackedId id, engine::Vector3& position) {
        battle::BattleContext* context = battle::BattleManager::GetBattleContext();
        // A character stands where its character is (it keeps no transform of its own as a battle object).
        if (battle::IBattleCharacter* character = CharacterWithId(context, id)) {
          position = character->GetPosition();
          return true;
        }
        battle::IBattleObject* object = context ? context->FindBuffOwner(id) : nullptr;
        engine::Ref<engine::Transform> t = object ? object->GetTransform() : engine::Ref<engine::Transform>();
        if (!t) return false;
        position = t->position();
        return true;
      },
      // Routes are the local player's help: only for the object the battle follows.
      [](ecs::PackedId id) { return id == GetFollowedId(); });
  features->targetView = std::make_unique<TargetViewCamera>();
  features->targetViewFocus = std::make_unique<TargetViewFocus>(*features->targetView);
  Features* raw = features.get();
  // The owner is the local agent; a session that makes its agent later hands it over then.
  features->killer = std::make_unique<KillerCamera>(dynamic_cast<battle::IFocusTarget*>(battle::BattleSession::GetLocalAgent()), [raw](ecs::PackedId id) -> IKillerTarget* {
    raw->killerTarget = std::make_unique<BattleObjectKiller>(id);
    return raw->killerTarget.get();
  });
  features->focusReturn = std::make_unique<FocusReturnTimer>();
  Current() = std::move(features);
  // The session starts the target view and sets the killer camera up from here.
  battle::SessionCameras::SetTargetView(raw->targetViewFocus.get());
  battle::SessionCameras::SetKillerCamera(raw->killer.get());
  battle::SessionCameras::SetFocusReturn(raw->focusReturn.get());
  AttachZoneScreenEffect();
}

void BattleFeatures::Tick() {
  if (RouteGuide* route = GetRouteGuide()) route->Update(GetFollowedId());
  // The battle scene's load destroys the manager the battle began with, and its effect with it.
  AttachZoneScreenEffect();
  // The screen effect follows the zone the view is in and the followed character.
  if (ZoneScreenEffect::GetInstance()) ZoneScreenEffect::ApplyAtView();
  // The frame's candidates reach the local character's operations through its own input step.
  // The crosshair follows the aim of the agent now in play.
  if (Features* features = Current().get())
    features->aim.Update(dynamic_cast<character::LocalCharacterAgent*>(battle::BattleSession::GetLocalAgent()));
}

void BattleFeatures::End() {
  LodForcing::GetInstance().Release();
  // The devices' zones end with the battle: their shapes go, and so do their keepers' entries.
  if (BattleZoneRegistry* zones = BattleZoneRegistry::GetInstance()) zones->DestroyAll();
  OperationTargetArbiter::GetInstance().Clear();
  battle::SessionCameras::SetTargetView(nullptr);
  battle::SessionCameras::SetKillerCamera(nullptr);
  battle::SessionCameras::SetFocusReturn(nullptr);
  if (Features* features = Current().get()) {
    features->aim.End();
    // A session that outlives the battle's features must not follow them any more.
    if (battle::BattleSession* session = battle::ActiveBattle::GetSession()) {
      battle::IFocusTarget* focus = session->GetFocusTarget();
      if (focus == features->targetViewFocus.get() || focus == features->killer.get() ||
          focus == features->focusReturn.get()) {
        session->SetFocus(nullptr);
      }
      battle::ICameraTarget* target = session->GetCameraTarget();
      if (target == features->targetView.get() || target == features->killer.get() ||
          target == features->killer->GetClipShot()) {
        session->SetCameraTarget(nullptr);
      }
    }
  }
  Current().reset();
}

void BattleFeatureLifecycle::OnBattleBegin() { BattleFeatures::Begin(); }
void BattleFeatureLifecycle::OnBattleTick() { BattleFeatures::Tick(); }
void BattleFeatureLifecycle::OnBattleEnd() { BattleFeatures::End(); }

}  // namespace kestrel::settings
