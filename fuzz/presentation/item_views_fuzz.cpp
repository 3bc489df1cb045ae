// Action and motion-state records read from the input and applied to a
// character carrying a full set of item views (weapon, animated weapon,
// layered, stowing, action push, motion action, delayed trigger, progress,
// group), mixed with shots, clock steps (back as well as forward), replay
// notices and weight, ramp and level values. Ids outside every table,
// variants, times before the action and non-finite values must neither crash
// nor leave a view subscribed twice.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "battle/DelayedCall.h"
#include "character/LiveCharacterBattle.h"
#include "character/core/WeaponItem.h"
#include "engine/AnimatorController.h"
#include "engine/GameObject.h"
#include "presentation/items/ActionAnimatorViews.h"
#include "presentation/items/ActionItemViews.h"
#include "presentation/items/LayeredAttachedView.h"
#include "presentation/items/MaterialDrivers.h"
#include "presentation/items/StowingEquipmentView.h"
#include "presentation/items/VariantItemViews.h"
#include "presentation/items/WeaponViews.h"
#include "support/FuzzBytes.h"

namespace {

using namespace kestrel;

template <class T>
T Read(const uint8_t*& p, const uint8_t* end) {
  return testing::FuzzRead<T>(p, end);
}

/// One controller with every parameter the views write and the posture layers.
std::shared_ptr<engine::AnimatorController> MakeController() {
  auto c = engine::AnimatorController::Create("Item");
  using T = engine::AnimatorControllerParameterType;
  for (const char* n : {"ItemAction", "ActionId", "WeaponAction", "ItemEmpty", "AttachedAction", "AttachedMotionState"})
    c->AddParameter(n, T::Int);
  for (const char* n : {"PlaybackScale", "PlanarX", "AimWeight", "ActionSpeed", "RampBlend"}) c->AddParameter(n, T::Float);
  for (const char* n : {"ActionStart", "FireTrigger", "ActionTrigger", "AttachedActionTrigger", "DelayedTrigger"})
    c->AddParameter(n, T::Trigger);
  c->AddParameter("InAction", T::Bool);
  for (const char* n : {"Base", "MotionLayerA", "MotionLayerB", "MotionLayerC", "WeaponLayer1", "WeaponLayer5"})
    c->AddState(c->AddLayer(n), "Idle");
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Kept to the end: the views its player holds outlive the pools their teardown would return to.
  static character::testing::LiveCharacterBattle& world = *new character::testing::LiveCharacterBattle;
  static std::shared_ptr<engine::AnimatorController> controller = MakeController();
  battle::BattleSession& session = *battle::ActiveBattle::GetSession();
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  // The local player's view: a body view outlives its destroyed character into the next frame.
  auto c = character::Character::Create(*world.spawn, false);
  testing::FuzzCheck(c != nullptr);
  session.GetClock().SetTime(1);
  auto* rifle = dynamic_cast<character::WeaponItem*>(c->GetSelectedEquipment());
  character::Equipment* other = c->GetLoadoutEquipment2();

  std::vector<engine::Ref<presentation::EquipmentView>> views;
  auto add = [&](auto tag, character::Equipment* item) {
    using V = decltype(tag);
    if (!item) return (V*)nullptr;
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("ItemView");
    go->AddComponent<engine::Animator>()->SetRuntimeAnimatorController(
        engine::Ref<engine::RuntimeAnimatorController>(controller.get()));
    engine::Ref<engine::GameObject> level = engine::GameObject::Create("a_Level");
    level->transform()->SetParent(go->transform(), false);
    level->AddComponent<engine::MeshRenderer>();
    auto v = go->AddComponent<V>();
    v->Bind(item);
    views.push_back(v);
    return v.get();
  };
  presentation::AnimatedWeaponView* weapon = rifle ? add(presentation::AnimatedWeaponView(), rifle) : nullptr;
  if (rifle) add(presentation::StowingEquipmentView(), rifle);
  add(presentation::LayeredAttachedView(), other);
  add(presentation::ActionIdAttachedView(), other);
  add(presentation::MotionActionAttachedView(), other);
  add(presentation::DelayedTriggerView(), other);
  add(presentation::ActionProgressMaterialView(), other);
  const size_t subscribed = c->ActionChanged.Count();

  float now = 1;
  while (p < end) {
    const uint8_t op = *p++;
    switch (op % 7) {
      case 0: {
        battle::ActionRecord r;
        r.ActionId = Read<uint8_t>(p, end);
        r.PreviousActionId = Read<uint8_t>(p, end);
        r.StartTime = Read<float>(p, end);
        r.Params = {Read<float>(p, end), Read<float>(p, end)};
        c->SetAction(r);
        break;
      }
      case 1: {
        battle::MotionStateRecord r;
        r.Id = Read<int32_t>(p, end);
        r.FromGroup = Read<int32_t>(p, end);
        r.StartTime = Read<float>(p, end);
        c->SetMotionState(r);
        break;
      }
      case 2:
        if (weapon) weapon->OnShot(Read<uint8_t>(p, end) % 4, Read<uint8_t>(p, end) & 1);
        break;
      case 3: {
        // Forward or back: replays rewind the clock.
        now += (static_cast<float>(Read<uint8_t>(p, end)) - 64.0f) / 32.0f;
        session.GetClock().SetTime(now);
        world.player.Tick();
        battle::DelayedCall::Tick();
        break;
      }
      case 4: {
        const float t = Read<float>(p, end);
        for (auto& v : views) {
          if (op & 8) v->OnReplayStart(t);
          else v->OnReplayEnd(t);
        }
        break;
      }
      case 5:
        c->SetWeight(Read<float>(p, end));
        c->SetFadeValue(Read<float>(p, end));
        c->SetValueF(Read<float>(p, end));
        break;
      case 6:
        for (auto& v : views) v->RefreshAndUpdateAnimator();
        break;
    }
    testing::FuzzCheck(c->ActionChanged.Count() == subscribed);
  }
  for (auto& v : views)
    if (v) engine::Object::DestroyImmediate(engine::Ref<engine::Object>(v->gameObject().get()));
  c->Destroy();
  // One more frame while the character still exists: the views it dropped are destroyed at its end.
  world.player.Tick();
  battle::DelayedCall::Clear();
  session.ClearTimeline();
  return 0;
}
