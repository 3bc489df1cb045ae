/*
 * Ties the type and field names found in scene and prefab files to C++ types and members, so that
 * a loaded battle scene fills in its manager, camera root, effect parts and lights. Each type is
 * registered under a name, and its fields are then attached under that same name. Scalar and
 * material fields go through SerializedFields, while links to other components go through
 * RefMember or RefField.
 */
#include "battle/manager/BattleSceneComponents.h"

#include "battle/BattleManager.h"
#include "battle/effects/ScreenEffectTriggers.h"
#include "battle/manager/SceneEffects.h"
#include "battle/session/CameraRig.h"
#include "engine/Camera.h"
#include "engine/Lighting.h"
#include "render/scene/SceneLights.h"
#include "engine/ComponentRegistry.h"
#include "engine/SerializedFields.h"
#include "engine/SerializedRefs.h"

namespace kestrel::battle {

void RegisterBattleSceneComponents() {
  using engine::ComponentRegistry;
  using engine::RefMember;
  using engine::SerializedFields;
  // Camera may already be in the registry, so it is added only when the name is still free and an
  // earlier registration stays in force.
  if (!ComponentRegistry::Find("Camera")) ComponentRegistry::Register<engine::Camera>("Camera");

  ComponentRegistry::Register<BattleManager>("BattleManager");
  const char* kManager = "BattleManager";
  // The quoted field names are the keys looked up in the scene data; renaming a member is
  // harmless, but changing its string cuts the link to existing scenes.
  RefMember<BattleManager, engine::Camera>(kManager, "mainCamera", &BattleManager::mainCamera);
  RefMember<BattleManager, engine::Camera>(kManager, "secondCamera", &BattleManager::secondCamera);
  RefMember<BattleManager, engine::Camera>(kManager, "viewCamera", &BattleManager::viewCamera);
  RefMember<BattleManager, engine::Camera>(kManager, "captureCamera", &BattleManager::captureCamera);
  RefMember<BattleManager, engine::Camera>(kManager, "extraCameraA", &BattleManager::extraCameraA);
  RefMember<BattleManager, engine::Camera>(kManager, "extraCameraB", &BattleManager::extraCameraB);
  RefMember<BattleManager, CameraRoot>(kManager, "cameraRoot", &BattleManager::cameraRoot);

  ComponentRegistry::Register<CameraRoot>("CameraRoot");
  SerializedFields::Of<CameraRoot>("CameraRoot")
      .Field("fadeMaterial", &CameraRoot::fadeMaterial)
      .Field("overlayAMaterial", &CameraRoot::overlayAMaterial)
      .Field("overlayBMaterial", &CameraRoot::overlayBMaterial)
      .Field("overlayABMaterial", &CameraRoot::overlayABMaterial);
  ComponentRegistry::Register<ScreenEffectPart>("ScreenEffectPart");
  // partName binds straight to its member, while key is read by a small function that fills
  // part.key from the value and passes on the result of Get.
  SerializedFields::Of<ScreenEffectPart>("ScreenEffectPart")
      .Field("partName", &ScreenEffectPart::partName)
      .Custom("key", [](ScreenEffectPart& part, const engine::FieldValue& v) { return v.Get(part.key); });
  ComponentRegistry::Register<CloseRangeEffect>("CloseRangeEffect");
  // The camera root's mount: the step that shows the followed character's buff screen effects.
  ComponentRegistry::Register<FocusedBuffEffects>("FocusedBuffEffects");

  // The scene's lights the server switches (2047) and colours (2048).
  if (!ComponentRegistry::Find("Light")) ComponentRegistry::Register<engine::Light>("Light");
  ComponentRegistry::Register<render::SceneLights>("SceneLights");
  RefMember<render::SceneLights, engine::Light>("SceneLights", "mainLight", &render::SceneLights::mainLight);
  // The secondary light is assigned through a setter function instead of a member pointer, unlike
  // mainLight above.
  engine::RefField<render::SceneLights, engine::Light>(
      "SceneLights", "secondary",
      [](render::SceneLights& lights, engine::Ref<engine::Light> light) { lights.secondary = light; });
}

}  // namespace kestrel::battle
