/*
 * Keeps every quality value in one process-wide struct that the getters and setters read and write
 * directly, without a lock. A setter changes its own field and nothing else: choosing another
 * level leaves the shadow, LOD and upload values as they were. The level index is checked against
 * the names, while the other values are stored as given and read back unchanged.
 */
#include "engine/QualitySettings.h"

namespace kestrel::engine {

namespace {
// The initializers are both the start-up values and what Reset restores, so a default is changed
// here and nowhere else. Level 2 is an index into names(), "Medium", and must stay inside that
// list.
struct QualityState {
  int level = 2;
  int masterTextureLimit = 0;
  int pixelLightCount = 1;
  ShadowQuality shadows = ShadowQuality::All;
  float lodBias = 1.0f;
  int maximumLODLevel = 0;
  SkinWeights blendWeights = SkinWeights::TwoBones;
  int asyncUploadTimeSlice = 2;
  int asyncUploadBufferSize = 4;
  bool asyncUploadPersistentBuffer = true;
  int particleRaycastBudget = 256;
  bool realtimeReflectionProbes = true;
  bool softParticles = false;
  bool softVegetation = true;
  int vSyncCount = 1;
  bool streamingMipmapsActive = false;
};
// Built on the first call, so code that runs during static initialization in another source file
// still finds the defaults in place.
QualityState& State() {
  static QualityState state;
  return state;
}
}  // namespace

// A name's position is its level number, so inserting one shifts the levels after it. The list is
// built once and the returned reference stays valid.
const std::vector<std::string>& QualitySettings::names() {
  static const std::vector<std::string> kNames = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
  return kNames;
}

int QualitySettings::GetQualityLevel() { return State().level; }
void QualitySettings::SetQualityLevel(int index, bool /*applyExpensiveChanges*/) {
  // The size is cast to int so that a negative index is compared as signed. With six names 0 to 5
  // are accepted; -1 or 6 leaves the current level alone.
  if (index >= 0 && index < static_cast<int>(names().size())) State().level = index;
}

int QualitySettings::masterTextureLimit() { return State().masterTextureLimit; }
void QualitySettings::SetMasterTextureLimit(int limit) { State().masterTextureLimit = limit; }
int QualitySettings::pixelLightCount() { return State().pixelLightCount; }
void QualitySettings::SetPixelLightCount(int count) { State().pixelLightCount = count; }
ShadowQuality QualitySettings::shadows() { return State().shadows; }
void QualitySettings::SetShadows(ShadowQuality shadows) { State().shadows = shadows; }
float QualitySettings::lodBias() { return State().lodBias; }
void QualitySettings::SetLodBias(float bias) { State().lodBias = bias; }
int QualitySettings::maximumLODLevel() { return State().maximumLODLevel; }
void QualitySettings::SetMaximumLODLevel(int level) { State().maximumLODLevel = level; }
SkinWeights QualitySettings::blendWeights() { return State().blendWeights; }
void QualitySettings::SetBlendWeights(SkinWeights weights) { State().blendWeights = weights; }

int QualitySettings::asyncUploadTimeSlice() { return State().asyncUploadTimeSlice; }
void QualitySettings::SetAsyncUploadTimeSlice(int milliseconds) { State().asyncUploadTimeSlice = milliseconds; }
int QualitySettings::asyncUploadBufferSize() { return State().asyncUploadBufferSize; }
void QualitySettings::SetAsyncUploadBufferSize(int megabytes) { State().asyncUploadBufferSize = megabytes; }
bool QualitySettings::asyncUploadPersistentBuffer() { return State().asyncUploadPersistentBuffer; }
void QualitySettings::SetAsyncUploadPersistentBuffer(bool on) { State().asyncUploadPersistentBuffer = on; }
int QualitySettings::particleRaycastBudget() { return State().particleRaycastBudget; }
void QualitySettings::SetParticleRaycastBudget(int budget) { State().particleRaycastBudget = budget; }
bool QualitySettings::realtimeReflectionProbes() { return State().realtimeReflectionProbes; }
void QualitySettings::SetRealtimeReflectionProbes(bool on) { State().realtimeReflectionProbes = on; }
bool QualitySettings::softParticles() { return State().softParticles; }
void QualitySettings::SetSoftParticles(bool on) { State().softParticles = on; }
bool QualitySettings::softVegetation() { return State().softVegetation; }
void QualitySettings::SetSoftVegetation(bool on) { State().softVegetation = on; }
int QualitySettings::vSyncCount() { return State().vSyncCount; }
void QualitySettings::SetVSyncCount(int count) { State().vSyncCount = count; }
bool QualitySettings::streamingMipmapsActive() { return State().streamingMipmapsActive; }
void QualitySettings::SetStreamingMipmapsActive(bool on) { State().streamingMipmapsActive = on; }

// Assigning a whole fresh struct means that a field added later is reset too, as long as it has an
// initializer.
void QualitySettings::Reset() { State() = QualityState{}; }

}  // namespace kestrel::engine
