#pragma once
// The battle camera's shake clips (one per distance level, 1 to 3), the clip
// of the timed camera sequence and the distances that pick a level. A settings
// asset loaded once from the resources. The file names each clip by its
// resource path ("SequenceClip": path, "ShakeClips": [path, path, path]; an
// empty path leaves the slot empty); loading resolves them to clips.

#include <array>
#include <memory>
#include <string>

#include "engine/AnimationClip.h"
#include "engine/ScriptableObject.h"

namespace kestrel::battle {

class CameraShakeSettings final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "CameraShakeSettings";
  static constexpr const char* kResourcePath = "settings/CameraShakeSettings";

  /// The loaded asset, loaded again when the cached one was destroyed; null when there is none.
  static CameraShakeSettings* GetInstance();
  static void Register();

  /// Loads the named clips into SequenceClip and ShakeClips. A path that does
  /// not load is logged and leaves its slot empty: that level does not shake.
  /// Returns how many named clips loaded.
  int ResolveClips();

  std::string SequenceClipPath;
  std::array<std::string, 3> ShakeClipPaths;
  std::shared_ptr<engine::AnimationClip> SequenceClip;
  /// Index = level - 1.
  std::array<std::shared_ptr<engine::AnimationClip>, 3> ShakeClips;
  float NearDistance = 5.0f;
  float MiddleDistance = 10.0f;
  float FarDistance = 20.0f;
  float EffectDistance = 5.0f;

  /// The clip of a level 1..3 while `time` is below its length, else null.
  const engine::AnimationClip* ShakeClipAt(int level, float time) const;
  /// The level of a distance: 1 below near, 2 below middle, 3 below far, else 0.
  int LevelOf(float distance) const;
  /// As LevelOf, but a distance equal to a threshold gives 0.
  int StrictLevelOf(float distance) const;

  template <class A>
  void Fields(A& a) {
    a("SequenceClip", SequenceClipPath);
    a("ShakeClips", ShakeClipPaths);
    a("NearDistance", NearDistance);
    a("MiddleDistance", MiddleDistance);
    a("FarDistance", FarDistance);
    a("EffectDistance", EffectDistance);
  }
};

}  // namespace kestrel::battle
