#pragma once
// A view's prefab from the sample data, read and built the way the program
// loads it, so a view test binds what the shipped prefab carries. The caller
// registers the component types the prefab names.

#include <filesystem>
#include <string>

#include "engine/GameObject.h"
#include "engine/SerializedAsset.h"
#include "support/TempDir.h"

namespace kestrel::testing {

/// The root of data/Resources/prefabs/ui/<name>.prefab; null without the file.
inline engine::Ref<engine::GameObject> SampleViewPrefab(const std::string& name) {
  const auto file = SourceDir() / "data" / "Resources" / "prefabs" / "ui" / (name + ".prefab");
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return nullptr;
  auto asset = engine::SerializedAsset::ReadFile(file);
  if (!asset) return nullptr;
  auto roots = asset->Instantiate();
  return roots.empty() ? nullptr : roots.front();
}

}  // namespace kestrel::testing
