#pragma once
// Ties the resource layer to the engine's own asset types: built-in loads read
// the engine's resources folder, and bundle assets stored as "TextAsset"
// decode as engine::TextAsset. Main thread only.

#include <string>

#include "app/resources/AssetType.h"
#include "engine/Object.h"

namespace kestrel::app {

struct EngineAssets {
  /// Type name of text assets in bundles and in the bundle index.
  static constexpr const char* kTextAssetTypeName = "TextAsset";

  /// Both hooks below.
  static void Install();
  /// BuiltinResources reads engine::Resources (its root folder). Resource paths
  /// arrive lower-cased, so folders and file names match without case.
  static void UseBuiltinResources();
  /// Bundle assets of type "TextAsset" load as engine::TextAsset.
  static void RegisterBundleDecoders();

  /// The built-in asset of a normalised path and type, or null.
  static engine::Ref<engine::Object> LoadBuiltin(const std::string& path, const AssetType& type);
};

}  // namespace kestrel::app
