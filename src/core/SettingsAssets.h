#pragma once
// Settings assets that designers edit, each reached through a static accessor
// that loads the asset on first access and keeps it until the engine destroys
// it (then the next access loads it again). A missing asset is logged as an
// error at every access and the accessor gives null.
//
// ViewPreloadSettings loads through the resource manager: the application
// sets its loader at start-up (SetLoader); until then it comes from the
// built-in resources like DebugConsoleSettings.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ScriptableObject.h"

namespace kestrel {

/// Loads an asset of a settings type by resource path (null when there is none).
using SettingsLoader = std::function<engine::Ref<engine::ScriptableObject>(const std::string& path)>;

/// The view prefab names ViewManager preloads: the first list for kind 1, the second for kind 2.
struct ViewPreloadLists {
  std::vector<std::string> first;
  std::vector<std::string> second;
  const std::vector<std::string>& GetFirst() const { return first; }
  const std::vector<std::string>& GetSecond() const { return second; }
};

class ViewPreloadSettings final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "ViewPreloadSettings";
  static constexpr const char* kResourcePath = "settings/ViewPreloadSettings";

  /// The cached asset, loaded when the cache is empty or destroyed; null (and one error) when missing.
  static ViewPreloadSettings* Instance();
  /// Replaces the loader (the application routes it through its resource manager); null restores the default.
  static void SetLoader(SettingsLoader loader);
  /// Registers the type and its fields for settings files (idempotent).
  static void Register();

  bool PreloadFirst = true;
  bool PreloadSecond = true;
  ViewPreloadLists Lists;
};

class DebugConsoleSettings final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "DebugConsoleSettings";
  static constexpr const char* kResourcePath = "settings/DebugConsoleSettings";

  /// Always from the built-in resources. The application registers the type with its settings parts.
  static DebugConsoleSettings* Instance();

  /// Built-in resource paths of the console prefab and the debug widget prefab.
  std::string ConsolePrefab;
  std::string WidgetPrefab;
};

/// The sound engine's settings asset; the asset kinds number settings classes, this one is 15.
/// The sound integration keeps one through a TypedAssetRef. No fields are read yet.
class SoundEngineSettings final : public engine::ScriptableObject {
 public:
  static constexpr int kKind = 15;
  static constexpr const char* kTypeName = "SoundEngineSettings";
};

/// Holds one settings asset of kind 15; anything else is refused and leaves it empty.
class TypedAssetRef {
 public:
  /// Keeps the object when it is a SoundEngineSettings, none otherwise.
  void Set(const engine::Ref<engine::Object>& object);
  /// The kept asset (null once the engine has destroyed it).
  SoundEngineSettings* Get() const { return asset_.get(); }
  static constexpr int GetKind() { return SoundEngineSettings::kKind; }

 private:
  engine::Ref<SoundEngineSettings> asset_;
};

}  // namespace kestrel
