/*
 * Small scene behaviours: one collapses an object some frames after it is enabled, one switches an
 * object off below a quality option, and two answer surface queries. The first two count their
 * actions in function-local tallies shared by all instances. The surface table answers from a
 * lookup, which ReadLists builds from two parallel lists and WriteLists turns back into them.
 */
#include "render/scene/SceneComponents.h"

#include <algorithm>
#include <string>

#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "render/quality/QualityManager.h"

namespace kestrel::render {

namespace {
FrameFlash::Tally& Flashes() {
  static FrameFlash::Tally tally;
  return tally;
}
QualityGate::Tally& Gates() {
  static QualityGate::Tally tally;
  return tally;
}
}  // namespace

const FrameFlash::Tally& FrameFlash::GetTally() { return Flashes(); }
const QualityGate::Tally& QualityGate::GetTally() { return Gates(); }

void FrameFlash::OnEnable() {
  transform()->SetLocalScale({1, 1, 1});
  enableFrame_ = engine::Time::frameCount();
  ++Flashes().shown;
}

void FrameFlash::Update() {
  // With visibleFrames 2 and enabling at frame 10, frames 11 and 12 return here and frame 13
  // collapses the object.
  if (engine::Time::frameCount() - enableFrame_ <= visibleFrames) return;
  // Already collapsed: returning keeps the tally at one per collapse instead of one per frame.
  if (transform()->localScale() == engine::Vector3{0, 0, 0}) return;
  ++Flashes().collapsed;
  transform()->SetLocalScale({0, 0, 0});
}

void QualityGate::Start() {
  ++Gates().started;
  // The option is compared only here, so a later change of it does not switch the object back on.
  if (QualityManager::GetInstance().GetQualityOption() >= minimumQuality) return;
  ++Gates().switchedOff;
  gameObject()->SetActive(false);
}

bool SurfaceTypeSource::TryGetSurface(const engine::Object*, SurfaceInfo& out) const {
  out = {surfaceType, flagA, flagB};
  return true;
}

bool SurfaceTypeTable::TryGetSurface(const engine::Object* key, SurfaceInfo& out) const {
  // The default is written first, so `out` is valid even when the result is false.
  out = {kDefaultType, false, false};
  auto it = key ? lookup_.find(key) : lookup_.end();
  if (it == lookup_.end()) return false;
  const int32_t v = it->second.second;
  out = {UnpackType(v), UnpackFlagA(v), UnpackFlagB(v)};
  return true;
}

void SurfaceTypeTable::WriteLists() {
  keys.clear();
  packedValues.clear();
  // Walking order_ writes entries in the order they were added, and both lists stay aligned by
  // index.
  for (const engine::Object* key : order_) {
    const auto& [ref, value] = lookup_.at(key);
    keys.push_back(ref);
    packedValues.push_back(value);
  }
}

void SurfaceTypeTable::ReadLists() {
  lookup_.clear();
  order_.clear();
  const size_t n = std::min(keys.size(), packedValues.size());
  for (size_t i = 0; i < n; ++i) {
    const engine::Object* key = keys[i].get();
    if (!key) {
      Log::Error("SurfaceTypeTable: key " + std::to_string(i) + " is missing; its surface is left out");
      continue;
    }
    // emplace leaves an existing entry alone. Keys [A, missing, A] with values [5, 6, 7] give A
    // the value 5 and a single place in order_.
    if (!lookup_.emplace(key, std::make_pair(keys[i], packedValues[i])).second) {
      Log::Error("SurfaceTypeTable: key " + std::to_string(i) + " (" + key->name() +
                 ") is listed already; the first surface stays");
      continue;
    }
    order_.push_back(key);
  }
}

}  // namespace kestrel::render
