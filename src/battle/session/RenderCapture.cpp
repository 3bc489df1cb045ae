// The killer's portrait: the battle manager's capture camera posed before a
// character's face renders one frame into a temporary texture.

#include <memory>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "engine/Camera.h"
#include "engine/LayerMask.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "render/CameraRenderTarget.h"
#include "settings/BattleSettings.h"

namespace kestrel::battle {

// Renders one frame from the given pose and returns it, or an empty reference when the manager or
// either camera is missing. The texture is a temporary one, so whoever receives it has to release
// it; MakePortraitCapture's deleter does that.
engine::Ref<engine::RenderTexture> BattleSession::Capture(engine::Vector3 position, engine::Quaternion rotation) {
  BattleManager* manager = BattleManager::GetInstance();
  engine::Camera* main = manager ? manager->mainCamera.get() : nullptr;
  engine::Camera* camera = manager ? manager->captureCamera.get() : nullptr;
  if (!main || !camera) return {};
  int width = engine::Screen::width();
  int height = engine::Screen::height();
  const render::CameraRenderTarget* target = render::CameraRenderTarget::GetInstance();
  // The size comes from the first source that has one: the active render target, the main camera's
  // target texture, then the screen. The portrait thus matches the resolution the battle is drawn
  // at.
  if (target && target->GetActiveTargetSize()) {
    width = target->GetActiveTargetSize()->x;
    height = target->GetActiveTargetSize()->y;
  } else if (engine::RenderTexture* texture = main->targetTexture().get()) {
    width = texture->width();
    height = texture->height();
  }
  camera->SetEnabled(true);
  engine::Ref<engine::RenderTexture> texture = engine::RenderTexture::GetTemporary(width, height, 24);
  camera->SetTargetTexture(texture);
  engine::Transform* transform = camera->transform().get();
  // A parent would go on moving the camera with it, so the camera is detached before its pose is
  // set.
  if (transform->parent()) transform->SetParent(nullptr);
  transform->SetPosition(position);
  transform->SetRotation(rotation);
  const int layer = engine::LayerMask::NameToLayer(kCaptureExcludedLayer);
  // An unknown layer name gives a negative index, which must not be used as a shift count. For
  // layer 5 this clears the bit of value 32 and leaves the others alone.
  if (layer >= 0) camera->SetCullingMask(camera->cullingMask() & ~(1 << layer));
  camera->Render();
  // The camera lets go of the texture before it is returned, so a later render cannot draw over
  // the portrait.
  camera->SetTargetTexture({});
  camera->SetEnabled(false);
  return texture;
}

engine::Ref<engine::RenderTexture> BattleSession::CapturePortrait(int playerId) {
  IBattleAgent* local = context_ ? context_->GetLocalAgent() : nullptr;
  IBattleCharacter* localCharacter = local ? local->GetCharacter() : nullptr;
  if (localCharacter && localCharacter->GetCharacterId() == playerId) {
    if (!local->IsLive()) return {};
    const engine::Quaternion aim = localCharacter->GetSecondAimRotation();
    const engine::Vector3 head = local->GetHeightOffsetPosition() + engine::Vector3(0, kLocalPortraitHeight, 0);
    const engine::Vector3 position = head + (aim * engine::Vector3::forward()) * kLocalPortraitDistance;
    // The camera target is put aside for the capture and set again afterwards, so the running view
    // goes on with the same target.
    ICameraTarget* saved = cameraTarget_;
    SetCameraTarget(nullptr);
    localCharacter->SetCaptureState(true);
    engine::Ref<engine::RenderTexture> texture =
        Capture(position, engine::Quaternion::LookRotation(aim * engine::Vector3::back()));
    localCharacter->SetCaptureState(false);
    SetCameraTarget(saved);
    return texture;
  }
  IBattleAgent* agent = GetAgentById(playerId);
  IBattleCharacter* character = agent && agent->IsLive() ? agent->GetCharacter() : nullptr;
  if (!character) return {};
  const auto& s = settings::BattleSettings::GetInstance();
  const float d = s.InterfaceSettings.DeathFreezeDistance;
  const int mask = s.LayerMasks.PortraitSightLayers;
  const engine::Vector3 head = agent->GetHeightOffsetPosition();
  const engine::Quaternion rot = character->GetSecondAimRotation();
  // Forward, right, left; left needs no test once both others are walled.
  struct Option {
    engine::Vector3 direction;
    engine::Vector3 opposite;
  };
  const Option options[] = {{engine::Vector3::forward(), engine::Vector3::back()},
                            {engine::Vector3::right(), engine::Vector3::left()},
                            {engine::Vector3::left(), engine::Vector3::right()}};
  // Left is the preset choice and stays when the loop finds both forward and right blocked. With
  // forward blocked and right clear, the loop stops at index 1.
  const Option* chosen = &options[2];
  for (int i = 0; i < 2; ++i) {
    // The line runs from the head to where the camera would stand; a hit means that something in
    // the mask would hide the face. Triggers do not count as walls.
    if (!engine::Physics::Linecast(head, head + (rot * options[i].direction) * d, mask,
                                  engine::QueryTriggerInteraction::Ignore)) {
      chosen = &options[i];
      break;
    }
  }
  character->SetCaptureState(true);
  // The camera stands d away from the head and looks back along the opposite direction. With no
  // rotation, d of 2 and forward chosen, it is at head + (0, 0, 2) and looks along (0, 0, -1).
  engine::Ref<engine::RenderTexture> texture =
      Capture(head + (rot * chosen->direction) * d, engine::Quaternion::LookRotation(rot * chosen->opposite));
  character->SetCaptureState(false);
  return texture;
}

BattleSession::PortraitCapture BattleSession::MakePortraitCapture() {
  return [](int killerId) -> std::shared_ptr<void> {
    BattleSession* session = ActiveBattle::GetSession();
    engine::Ref<engine::RenderTexture> texture = session ? session->CapturePortrait(killerId) : nullptr;
    if (!texture) return nullptr;
    // The deleter holds its own reference, which keeps the texture alive while the portrait is in
    // use. When the last holder lets go, the texture is returned through ReleaseTemporary and the
    // raw pointer is not deleted.
    return std::shared_ptr<void>(texture.get(), [texture](void*) { engine::RenderTexture::ReleaseTemporary(texture); });
  };
}

}  // namespace kestrel::battle
