#include "app/boot/TestControllerAnimator.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "settings/BattleSettings.h"

namespace kestrel::app {

const std::array<int, 22>& TestAnimatorParams::Ids() {
  static const std::array<int, 22> ids = [] {
    std::array<int, 22> v{};
    for (size_t i = 0; i < kNames.size(); ++i) v[i] = engine::Animator::StringToHash(kNames[i]);
    return v;
  }();
  return ids;
}

void TestControllerAnimator::Bind() {
  engine::Ref<engine::Transform> parent = transform()->parent();
  controller = parent ? parent->gameObject()->GetComponent<FirstPersonTestController>() : nullptr;
  animator = gameObject()->GetComponent<engine::Animator>();
}

float TestControllerAnimator::FactorFor(int s) { return (s >= 18 && s <= 21) || (s >= 27 && s <= 30) ? 0.8f : 2.0f; }

int TestControllerAnimator::StateFor(int s, bool moving) {
  switch (s) {
    case 1: case 26: return 2;
    case 2: return 1;
    case 3: return moving ? 3 : 0;
    case 4: case 5: case 35: case 36: return moving ? 4 : 0;
    case 7: case 8: return 6;
    case 9: return 7;
    case 10: return 8;
    case 11: return 9;
    case 12: case 13: case 15: case 16: return 12;
    case 14: case 17: return 11;
    case 37: return 13;
    case 38: return 14;
    case 39: return 15;
    case 40: return 16;
    case 41: return 17;
    case 46: return moving ? 20 : 19;
    case 47: return 21;
    case 48: return 19;
    default: break;
  }
  if (s >= 18 && s <= 21) return 10;
  if (s >= 27 && s <= 30) return 22;
  if (s >= 42 && s <= 45) return 18;
  return 0;
}

void TestControllerAnimator::Update() {
  if (!controller) return;
  ApplyPitch();
  ApplyHeight();
  ComputeLocalVelocity();
  ApplyMoveParameters();
  ApplyState();
}

void TestControllerAnimator::ApplyPitch() { transform()->SetLocalRotation(engine::Quaternion::Euler(controller->pitch, 0, 0)); }

void TestControllerAnimator::ApplyHeight() { transform()->SetLocalPosition(engine::Vector3::up() * controller->eyeHeight); }

void TestControllerAnimator::ComputeLocalVelocity() {
  const engine::Vector3 v = controller->transform()->InverseTransformDirection(controller->velocity);
  SetLocalVelocity({v.x, v.z});
}

void TestControllerAnimator::ApplyMoveParameters() {
  const float factor = FactorFor(controller->postureType);
  if (animator) {
    animator->SetFloat(TestAnimatorParams::Get(TestAnimatorParams::kSideways), factor * smoothed.x);
    animator->SetFloat(TestAnimatorParams::Get(TestAnimatorParams::kForward), factor * smoothed.y);
    const float maxSpeed = controller->MaxSpeed();
    animator->SetFloat(TestAnimatorParams::Get(TestAnimatorParams::kSpeedRatio),
                       maxSpeed != 0 ? smoothed.magnitude() / maxSpeed : 0.0f);
  }
  const float t = std::clamp(engine::Time::deltaTime() * 10, 0.0f, 1.0f);
  smoothed = smoothed + (LocalVelocity() - smoothed) * t;
}

void TestControllerAnimator::ApplyState() {
  const int state = StateFor(controller->postureType, LocalVelocity() != engine::Vector2());
  if (state == lastState) return;
  lastState = state;
  if (animator) animator->SetInteger(TestAnimatorParams::Get(TestAnimatorParams::kState), state);
}

}  // namespace kestrel::app
