// Arbitrary camera looks, as the battle's camera messages carry them (an
// optional yaw and pitch, any bit pattern), and arbitrary look drags of the
// local viewer, into one surveillance camera with frames of any length in
// between and control moving between this client and the server. Nothing
// crashes, and the camera's pan and tilt never leave their limits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "BattleWorld.h"
#include "ByteReader.h"
#include "battle/session/CameraRig.h"
#include "battle/session/InputState.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "world/objects/DestructibleProp.h"

namespace {

using namespace kestrel;


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto* w = new kestrel::fuzz::BattleWorld();
  engine::Ref<engine::GameObject> go = engine::GameObject::Create("camera");
  go->SetActive(false);
  engine::Ref<world::DestructibleProp> camera = go->AddComponent<world::DestructibleProp>();
  camera->SetId(1);
  camera->yawLimit = 45;
  camera->pitchLimit = -20;  // a negative limit holds as its size
  go->SetActive(true);
  battle::CameraPose pose;
  battle::InputState& input = battle::InputState::GetInstance();
  kestrel::fuzz::ByteReader in{data, size};
  while (in.More()) {
    const uint8_t op = in.Byte();
    switch (op % 4) {
      case 0: {
        std::optional<float> yaw, pitch;
        if (op & 4) yaw = in.Float();
        if (op & 8) pitch = in.Float();
        camera->ReceiveLook(yaw, pitch);
        break;
      }
      case 1:
        w->Frame(static_cast<double>(op >> 2) / 64.0);
        break;
      case 2:
        input.TouchDelta = {in.Float(), in.Float()};
        camera->UpdatePose(pose);
        break;
      default:
        camera->SetLocallyControlled(op & 4);
        if (op & 8) camera->ResetLook();
        break;
    }
    if (!(std::fabs(camera->GetYaw()) <= 45) || !(std::fabs(camera->GetPitch()) <= 20)) std::abort();
  }
  input.ResetAll();
  engine::Object::DestroyImmediate(go.get());
  return 0;
}
