/*
 * Moves interface layouts between per-player YAML files and the shared layout store. LoadCurrent
 * and the scheme event both end in Load, which sets the scheme and then the data; Save goes the
 * other way, using the store's scheme to pick the file. The path depends on the current player id,
 * so that id must be known before loading or saving.
 */
#include "app/session/LayoutFiles.h"

#include <exception>
#include <filesystem>
#include <memory>

#include "app/boot/AppContext.h"
#include "app/boot/AppPaths.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "core/YamlUtil.h"
#include "session/PlayerData.h"
#include "util/SettingsStore.h"

namespace kestrel::app {

namespace {
util::HudLayoutStore& Store() { return util::HudLayoutStore::GetInstance(); }
}  // namespace

LayoutFiles::LayoutFiles() : listener_([this](int scheme) { OnSchemeChosen(scheme); }) {}

void LayoutFiles::AddListeners() {
  // Dropping an earlier registration first keeps repeated calls from registering the listener
  // twice.
  RemoveListeners();
  EventMessenger::AddListener<int>(EventIds::At(kSchemeChosenEvent), listener_);
  listening_ = true;
}

void LayoutFiles::RemoveListeners() {
  if (!listening_) return;
  EventMessenger::RemoveListener<int>(EventIds::At(kSchemeChosenEvent), listener_);
  listening_ = false;
}

std::string LayoutFiles::GetPath(int scheme) {
  // Player 42 with scheme 1 gives the root followed by "layouts/42/scheme_1".
  return AppPaths::GetPersistentRoot() + kLayoutPathPrefix +
         std::to_string(session::PlayerData::GetInstance().GetPlayerId()) + kLayoutPathMiddle + std::to_string(scheme);
}

util::HudLayoutData LayoutFiles::ReadOrCreate(const std::string& path) { return util::ReadHudLayoutFile(path); }

void LayoutFiles::LoadCurrent() {
  const util::SettingsStore* settings = AppContext::GetInstance().GetSettingsStore();
  Load(settings ? settings->Record().slot.scheme : 0);
}

void LayoutFiles::OnSchemeChosen(int scheme) {
  // Choosing the active scheme again does not reread the file, so the layout in the store stays as
  // it is.
  if (scheme == Store().GetScheme()) return;
  Load(scheme);
}

void LayoutFiles::Load(int scheme) {
  Store().SetScheme(scheme);
  Store().SetData(std::make_shared<util::HudLayoutData>(ReadOrCreate(GetPath(scheme))));
}

bool LayoutFiles::Save(const util::HudLayoutData& layout) {
  // The store gets its own copy before the write, so the new layout stays in effect even when
  // saving fails.
  Store().SetData(std::make_shared<util::HudLayoutData>(layout));
  const std::filesystem::path path = GetPath(Store().GetScheme());
  if (path.parent_path().empty()) {
    Log::Error("Layout path " + path.string() + " has no folder; the layout is not saved");
    return false;
  }
  try {
    YamlUtil::SerializeFile(path, layout);
    return true;
  } catch (const std::exception& e) {
    Log::Error("The layout cannot be saved to " + path.string() + ": " + e.what());
    return false;
  }
}

}  // namespace kestrel::app
