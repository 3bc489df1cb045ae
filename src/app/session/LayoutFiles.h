#pragma once
// The player's interface layouts on the device: one YAML file per player and
// layout scheme below the persistent folder. Loading puts the file's layout
// (or an empty one when there is no file) into the layout store, which tells
// the widgets; choosing another scheme (event entry 75) loads that scheme's
// file, and the layout editor saves through Save. A file that cannot be read
// is logged and the empty layout is used. Main thread only.

#include <cstdint>
#include <string>

#include "core/Callback.h"
#include "core/Singleton.h"
#include "util/HudLayoutStore.h"

namespace kestrel::app {

class LayoutFiles final : public Singleton<LayoutFiles> {
 public:
  static constexpr int kSchemeChosenEvent = 75;
  static constexpr const char* kLayoutPathPrefix = "layouts/";
  static constexpr const char* kLayoutPathMiddle = "/scheme_";

  /// Listens to the scheme-chosen event (once, however often it is called).
  void AddListeners();
  void RemoveListeners();
  /// The persistent root, "layouts/", the own player id, "/scheme_" and `scheme`.
  static std::string GetPath(int scheme);
  /// The file's layout; the empty layout when the file is missing or cannot be read.
  static util::HudLayoutData ReadOrCreate(const std::string& path);
  /// The settings' scheme into the store, and its file's layout.
  void LoadCurrent();
  /// Another scheme than the store's: as LoadCurrent with it.
  void OnSchemeChosen(int scheme);
  /// Applies the layout and writes it to the store's scheme's file; false
  /// (logged) when the file cannot be written.
  bool Save(const util::HudLayoutData& layout);

 private:
  friend class Singleton<LayoutFiles>;
  LayoutFiles();
  void Load(int scheme);

  Callback<int> listener_;
  bool listening_ = false;
};

}  // namespace kestrel::app
