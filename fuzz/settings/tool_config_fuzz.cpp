// Placed-tool configs (the Interceptor, the SupplyPack, the WireObstacle) as
// settings files from arbitrary bytes: malformed files and fields of the
// wrong shape are refused with a logged error; whatever loads is read the
// way the tools read it (timings, boxes, anchor indices, prefab paths).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/Debug.h"
#include "engine/ScriptableObject.h"
#include "engine/SerializedAsset.h"
#include "settings/PlacedToolConfigs.h"
#include "settings/ToolAssets.h"

namespace {
using namespace kestrel;

bool Setup() {
  engine::Debug::SetLogEnabled(false);
  settings::RegisterToolAssets();
  return true;
}

float Read(const settings::PlacedToolConfig& c) {
  float sum = c.PlaceTime * c.StanceFactor + c.RecallTime + c.OverlapBox.Centre.magnitude() +
              c.OverlapBox.HalfExtents.magnitude();
  if (auto* i = dynamic_cast<const settings::InterceptorConfig*>(&c)) {
    sum += i->FloorOffset.magnitude() * i->ObjectMark * i->RecallMark + i->RayDistance;
    sum += static_cast<float>(i->StandDownAnchor + i->CrouchLevelAnchor + i->SecondAnchor + i->SurfaceMask) +
           static_cast<float>(i->AnchorModelPrefab.size() + i->PlacedModelPrefab.size());
  }
  if (auto* f = dynamic_cast<const settings::FloorToolConfig*>(&c))
    sum += f->ObjectFactor + f->PlaceOffset.magnitude() + f->CheckBox.Size.magnitude() +
           static_cast<float>(f->CheckBox.LayerMask);
  if (auto* p = dynamic_cast<const settings::SupplyPackConfig*>(&c))
    sum += static_cast<float>(p->BodyAnchor + p->StandAnchor + p->CrouchAnchor + p->PreviewModelPrefab.size());
  return sum;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = Setup();
  (void)ready;
  auto asset = engine::SerializedAsset::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  if (!asset || asset->kind() != engine::SerializedAsset::Kind::Settings) return 0;
  std::unique_ptr<engine::ScriptableObject> made = asset->CreateSettings();
  if (auto* config = dynamic_cast<settings::PlacedToolConfig*>(made.get())) {
    volatile float sink = Read(*config);
    (void)sink;
  }
  return 0;
}
