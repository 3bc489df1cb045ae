#include "battle/manager/CameraShakeSettings.h"

#include "engine/Resources.h"
#include "settings/AssetFields.h"

namespace kestrel::battle {

void CameraShakeSettings::Register() {
  static const bool registered = [] {
    settings::RegisterAssetFields<CameraShakeSettings>(kTypeName);
    return true;
  }();
  (void)registered;
}

CameraShakeSettings* CameraShakeSettings::GetInstance() {
  static engine::Ref<CameraShakeSettings> cached;
  if (!cached) {
    Register();
    cached = engine::Resources::Load<CameraShakeSettings>(kResourcePath);
  }
  return cached.get();
}

const engine::AnimationClip* CameraShakeSettings::ShakeClipAt(int level, float time) const {
  if (level < 1 || level > static_cast<int>(ShakeClips.size())) return nullptr;
  const engine::AnimationClip* clip = ShakeClips[static_cast<size_t>(level - 1)].get();
  return clip && time < clip->length() ? clip : nullptr;
}

int CameraShakeSettings::LevelOf(float distance) const {
  if (distance < NearDistance) return 1;
  if (distance < MiddleDistance) return 2;
  if (distance < FarDistance) return 3;
  return 0;
}

int CameraShakeSettings::StrictLevelOf(float distance) const {
  if (distance < NearDistance) return 1;
  if (NearDistance < distance && distance < MiddleDistance) return 2;
  if (MiddleDistance < distance && distance < FarDistance) return 3;
  return 0;
}

}  // namespace kestrel::battle
