#pragma once
// The engine's quality switches as state: named levels and the values the
// game sets on top of a level. Nothing is drawn; the game reads back what it
// set (the model loader reads the maximum mesh level). Main thread only.

#include <string>
#include <vector>

namespace kestrel::engine {

enum class ShadowQuality { Disable = 0, HardOnly = 1, All = 2 };
/// Bones that may move one vertex.
enum class SkinWeights { OneBone = 1, TwoBones = 2, FourBones = 4, Unlimited = 255 };

class QualitySettings {
 public:
  /// The level names, lowest first.
  static const std::vector<std::string>& names();
  static int GetQualityLevel();
  /// A level outside the names is ignored. Expensive changes (anti-aliasing)
  /// have nothing to redo headless; the flag is kept for callers' sake.
  static void SetQualityLevel(int index, bool applyExpensiveChanges = true);

  static int masterTextureLimit();
  static void SetMasterTextureLimit(int limit);
  static int pixelLightCount();
  static void SetPixelLightCount(int count);
  static ShadowQuality shadows();
  static void SetShadows(ShadowQuality shadows);
  static float lodBias();
  static void SetLodBias(float bias);
  /// The finest mesh detail level drawn: 0 all levels, 1 from level 1 on.
  static int maximumLODLevel();
  static void SetMaximumLODLevel(int level);
  static SkinWeights blendWeights();
  static void SetBlendWeights(SkinWeights weights);

  static int asyncUploadTimeSlice();
  static void SetAsyncUploadTimeSlice(int milliseconds);
  static int asyncUploadBufferSize();
  static void SetAsyncUploadBufferSize(int megabytes);
  static bool asyncUploadPersistentBuffer();
  static void SetAsyncUploadPersistentBuffer(bool on);
  static int particleRaycastBudget();
  static void SetParticleRaycastBudget(int budget);
  static bool realtimeReflectionProbes();
  static void SetRealtimeReflectionProbes(bool on);
  static bool softParticles();
  static void SetSoftParticles(bool on);
  static bool softVegetation();
  static void SetSoftVegetation(bool on);
  static int vSyncCount();
  static void SetVSyncCount(int count);
  static bool streamingMipmapsActive();
  static void SetStreamingMipmapsActive(bool on);

  /// Back to the start-up values (tests start from here).
  static void Reset();
};

}  // namespace kestrel::engine
