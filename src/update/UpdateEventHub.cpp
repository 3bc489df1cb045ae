#include "update/UpdateEventHub.h"

#include "engine/Application.h"
#include "engine/Text.h"

namespace kestrel::app {

namespace {
UpdateTexts::Lookup& CustomLookup() {
  static auto* lookup = new UpdateTexts::Lookup();
  return *lookup;
}

const char* Builtin(int32_t id) {
  switch (id) {
    case 67000: return "Reading the package version";
    case 67001: return "The package version cannot be read";
    case 67002: return "Preparing resources";
    case 67004: return "Checking for updates";
    case 67006: return "A new version of the application is available";
    case 67007: return "The store address is missing";
    case 67012: return "Downloading resources";
    case 67013: return "The update failed";
    case 67014: return "Resources are up to date";
    case 67015: return "Update";
    case 67016: return "Download {0} of resources?";
    case 67017: return "No network connection";
    default: return nullptr;
  }
}
}  // namespace

void UpdateEventHub::RaiseStatusId(int32_t id) { StatusChanged.Raise(UpdateTexts::Get(id)); }

void UpdateEventHub::ShowFatalPrompt() {
  ++fatalPrompts_;
  DialogTitleIdChanged.Raise(kTextFatalTitle);
  DialogMessageIdChanged.Raise(kTextUpdateFailed);
  DialogFirstActionChanged.Raise(UpdateAction([] { engine::Application::Quit(); }));
  DialogButtonsChanged.Raise(true, false, false);
  DialogShown.Raise(true);
}

void UpdateEventHub::Release() {
  if (ReleaseAction) ReleaseAction();
}

void UpdateEventHub::ClearAll() {
  SoundSwitch.Clear();
  ProgressChanged.Clear();
  StatusChanged.Clear();
  PercentChanged.Clear();
  DetailChanged.Clear();
  AppUpdateShown.Clear();
  ConfirmShown.Clear();
  DialogShown.Clear();
  DialogMessageChanged.Clear();
  DialogMessageIdChanged.Clear();
  DialogTitleIdChanged.Clear();
  DialogFirstActionChanged.Clear();
  DialogSecondActionChanged.Clear();
  DialogButtonsChanged.Clear();
  ConfirmActionChanged.Clear();
  ConfirmTextChanged.Clear();
  AppUpdateAddressChanged.Clear();
  ReleaseAction = nullptr;
}

std::string UpdateTexts::Get(int32_t id) {
  if (CustomLookup()) {
    std::string text = CustomLookup()(id);
    if (!text.empty()) return text;
  }
  if (const char* builtin = Builtin(id)) return builtin;
  return "#" + std::to_string(id);
}

std::string UpdateTexts::Format(int32_t id, const std::vector<std::string>& args) {
  std::vector<engine::FormatArg> formatArgs;
  formatArgs.reserve(args.size());
  for (const std::string& a : args) formatArgs.emplace_back(std::string_view(a));
  std::string text = Get(id);
  return engine::FormatArgs(text, formatArgs.data(), formatArgs.size());
}

void UpdateTexts::SetLookup(Lookup lookup) { CustomLookup() = std::move(lookup); }

}  // namespace kestrel::app
