/*
 * Loads the shake settings once, turns the clip paths they name into clips of their own, and
 * answers which level a distance has and which clip that level plays. GetInstance registers the
 * fields before loading and resolves the clips right after, so callers get settings that are ready
 * to use.
 */
#include "battle/manager/CameraShakeSettings.h"

#include <string>

#include "core/Log.h"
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
  // A failed load leaves the cache empty, so the next call tries again.
  if (!cached) {
    Register();
    cached = engine::Resources::Load<CameraShakeSettings>(kResourcePath);
    if (CameraShakeSettings* loaded = cached.get()) loaded->ResolveClips();
  }
  return cached.get();
}

namespace {
// The settings keep their own copy, so unloading the resources leaves them whole.
std::shared_ptr<engine::AnimationClip> LoadClip(const std::string& path, const std::string& what) {
  // An empty path is a deliberate blank and gives no log entry, unlike a path that fails to load.
  if (path.empty()) return nullptr;
  engine::Ref<engine::AnimationClip> loaded = engine::Resources::Load<engine::AnimationClip>(path);
  if (!loaded) {
    Log::Error("CameraShakeSettings: the " + what + " clip '" + path + "' did not load; it does not play");
    return nullptr;
  }
  return std::make_shared<engine::AnimationClip>(*loaded);
}
}  // namespace

int CameraShakeSettings::ResolveClips() {
  int loaded = 0;
  SequenceClip = LoadClip(SequenceClipPath, "sequence");
  if (SequenceClip) ++loaded;
  for (size_t i = 0; i < ShakeClips.size(); ++i) {
    ShakeClips[i] = LoadClip(ShakeClipPaths[i], "level " + std::to_string(i + 1) + " shake");
    if (ShakeClips[i]) ++loaded;
  }
  return loaded;
}

const engine::AnimationClip* CameraShakeSettings::ShakeClipAt(int level, float time) const {
  if (level < 1 || level > static_cast<int>(ShakeClips.size())) return nullptr;
  const engine::AnimationClip* clip = ShakeClips[static_cast<size_t>(level - 1)].get();
  // The end is exclusive: a clip of 0.5 seconds is returned at 0.49 but not at 0.5.
  return clip && time < clip->length() ? clip : nullptr;
}

// With the default distances 4.9 gives 1, exactly 5 gives 2 and 20 gives 0. The tests run upwards,
// so the thresholds must ascend.
int CameraShakeSettings::LevelOf(float distance) const {
  if (distance < NearDistance) return 1;
  if (distance < MiddleDistance) return 2;
  if (distance < FarDistance) return 3;
  return 0;
}

// With the defaults exactly 5 or 10 gives 0 here, where LevelOf gives 2 or 3.
int CameraShakeSettings::StrictLevelOf(float distance) const {
  if (distance < NearDistance) return 1;
  if (NearDistance < distance && distance < MiddleDistance) return 2;
  if (MiddleDistance < distance && distance < FarDistance) return 3;
  return 0;
}

}  // namespace kestrel::battle
