// Wall asset files from arbitrary bytes through the settings reader and the
// job-data build: malformed files and assets with indices outside their
// arrays are refused with a logged error; built job data always addresses
// only its own arrays, which is what the wall jobs rely on (they index them
// unchecked), and disabling frees it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "engine/Debug.h"
#include "engine/SerializedAsset.h"
#include "render/walls/WallAsset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrel;
  static const bool ready = [] {
    engine::Debug::SetLogEnabled(false);
    render::WallAsset::Register();
    return true;
  }();
  (void)ready;
  auto file = engine::SerializedAsset::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  if (!file || file->kind() != engine::SerializedAsset::Kind::Settings) return 0;
  std::unique_ptr<engine::ScriptableObject> object = file->CreateSettings();
  auto* wall = dynamic_cast<render::WallAsset*>(object.get());
  if (!wall) return 0;
  if (!wall->GetJobData().IsCreated()) wall->BuildJobData();
  const render::WallAssetJob& j = wall->GetJobData();
  if (j.IsCreated()) {
    if (j.blocks.Length() != j.blockCount || j.faces.Length() != j.faceCount) std::abort();
    for (int b = 0; b < j.blockCount; ++b) {
      const render::WallBlockEntry& e = j.blocks[b];
      if (e.faceStart < 0 || e.faceCount < 0 || e.faceStart + e.faceCount > j.faceCount) std::abort();
    }
    for (int f = 0; f < j.faceCount; ++f) {
      const render::WallFaceEntry& e = j.faces[f];
      if (e.pointA < 0 || e.pointA >= j.points.Length() || e.pointB < 0 || e.pointB >= j.points.Length()) std::abort();
      if (e.neighbour >= j.blockCount) std::abort();
    }
  }
  wall->OnDisable();
  if (wall->GetJobData().IsCreated()) std::abort();
  return 0;
}
