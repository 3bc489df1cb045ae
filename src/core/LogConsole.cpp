#include "core/LogConsole.h"

#include "core/CollectionErrors.h"
#include "engine/DateTime.h"
#include "engine/Resources.h"
#include "engine/Text.h"

namespace kestrel {
namespace {

struct Store {
  std::recursive_mutex mutex;
  LogConsole::PrefabLoader loader;
  engine::Ref<engine::GameObject> root;
  engine::Ref<engine::Transform> parts[3];
  int mode = 0;
  std::vector<LogConsoleEntry> entries;
  std::vector<int> visible;
  int warnings = 0, errors = 0, infos = 0, asserts = 0;
  engine::Color badge = engine::Color::white();
  bool entriesAdded = false;
  bool viewDirty = false;
  std::array<bool, 4> filters{true, true, true, true};
  int listenerToken = 0;
};

Store& S() {
  static auto* s = new Store();  // outlives static destructors; the console may log late
  return *s;
}

using Lock = std::lock_guard<std::recursive_mutex>;

int FilterOfLabel(const std::string& label) {
  if (label == LogConsole::kAssertLabel) return LogConsole::kAssertFilter;
  if (label == LogConsole::kErrorLabel) return LogConsole::kErrorFilter;
  if (label == LogConsole::kInfoLabel) return LogConsole::kInfoFilter;
  if (label == LogConsole::kWarningLabel) return LogConsole::kWarningFilter;
  return -1;
}

void SetPartActive(const engine::Ref<engine::Transform>& part, bool active) {
  if (!part) throw NullReferenceError("log console: a part of the console is missing");
  part->gameObject()->SetActive(active);
}

}  // namespace

void LogConsole::SetPrefabLoader(PrefabLoader loader) {
  Lock lock(S().mutex);
  S().loader = std::move(loader);
}

void LogConsole::Show() {
  Store& s = S();
  Lock lock(s.mutex);
  if (s.root) return;
  engine::Ref<engine::Object> prefab = s.loader ? s.loader(kPrefabPath) : engine::Ref<engine::Object>();
  engine::Ref<engine::GameObject> original = prefab.As<engine::GameObject>();
  s.root = original ? engine::Object::Instantiate(original) : engine::Ref<engine::GameObject>();
  if (!s.root) throw NullReferenceError(std::string("log console: no console prefab at ") + kPrefabPath);
  if (!s.root->GetComponent<LogConsoleRoot>()) s.root->AddComponent<LogConsoleRoot>();
  engine::Ref<engine::Transform> t = s.root->transform();
  s.parts[0] = t->Find(kCommonPart);
  s.parts[1] = t->Find(kCompactPart);
  s.parts[2] = t->Find(kExpandedPart);
  SetMode(1);
}

void LogConsole::SetMode(int mode) {
  Store& s = S();
  Lock lock(s.mutex);
  s.mode = mode;
  switch (mode) {
    case 0:
      SetPartActive(s.parts[0], false);
      SetPartActive(s.parts[1], false);
      SetPartActive(s.parts[2], false);
      break;
    case 1:
      SetPartActive(s.parts[0], true);
      SetPartActive(s.parts[1], true);
      SetPartActive(s.parts[2], false);
      break;
    case 2:
      SetPartActive(s.parts[0], true);
      SetPartActive(s.parts[1], false);
      SetPartActive(s.parts[2], true);
      break;
    default: break;
  }
}

int LogConsole::Mode() {
  Lock lock(S().mutex);
  return S().mode;
}

engine::Ref<engine::GameObject> LogConsole::Root() {
  Lock lock(S().mutex);
  return S().root;
}

void LogConsole::OnLogMessage(std::string_view condition, std::string_view stackTrace, int type) {
  engine::DateTime now = engine::DateTime::Now();
  std::string time = engine::Format(kTimeFormat, {now.Hour(), now.Minute(), now.Second()});
  Store& s = S();
  Lock lock(s.mutex);
  const char* label = nullptr;
  switch (type) {
    case 0:
    case 4:
      label = kErrorLabel;
      ++s.errors;
      break;
    case 1:
      label = kAssertLabel;
      ++s.asserts;
      break;
    case 2:
      label = kWarningLabel;
      ++s.warnings;
      break;
    case 3:
      label = kInfoLabel;
      ++s.infos;
      break;
    default: break;
  }
  s.entries.push_back({std::move(time), label ? label : "", std::string(condition), std::string(stackTrace)});
  FilterEntry(static_cast<int>(s.entries.size()) - 1);
  engine::Color badge = engine::Color::white();
  if (s.warnings > 0) badge = engine::Color::yellow();
  if (s.asserts > 0) badge = engine::Color::magenta();
  if (s.errors > 0) badge = engine::Color::red();
  s.badge = badge;
  s.entriesAdded = true;
}

void LogConsole::Attach() {
  Store& s = S();
  Lock lock(s.mutex);
  if (s.listenerToken != 0) return;
  s.listenerToken = engine::Debug::AddListener([](const engine::LogEntry& e) {
    OnLogMessage(e.condition, e.stackTrace, static_cast<int>(e.type));
  });
}

void LogConsole::Detach() {
  Store& s = S();
  Lock lock(s.mutex);
  if (s.listenerToken == 0) return;
  engine::Debug::RemoveListener(s.listenerToken);
  s.listenerToken = 0;
}

void LogConsole::FilterEntry(int index) {
  Store& s = S();
  Lock lock(s.mutex);
  if (index < 0 || index >= static_cast<int>(s.entries.size())) {
    throw IndexOutOfRangeError("log console: no entry " + std::to_string(index));
  }
  int filter = FilterOfLabel(s.entries[index].typeLabel);
  if (filter >= 0 && s.filters[filter]) s.visible.push_back(index);
}

void LogConsole::SetFilter(int filterIndex, bool on) {
  Store& s = S();
  Lock lock(s.mutex);
  if (filterIndex < 0 || filterIndex >= 4) {
    throw IndexOutOfRangeError("log console: no type filter " + std::to_string(filterIndex));
  }
  s.filters[filterIndex] = on;
  s.visible.clear();
  s.viewDirty = true;
  for (int i = 0; i < static_cast<int>(s.entries.size()); ++i) FilterEntry(i);
}

bool LogConsole::Filter(int filterIndex) {
  Lock lock(S().mutex);
  if (filterIndex < 0 || filterIndex >= 4) {
    throw IndexOutOfRangeError("log console: no type filter " + std::to_string(filterIndex));
  }
  return S().filters[filterIndex];
}

void LogConsole::Clear() {
  Store& s = S();
  Lock lock(s.mutex);
  s.badge = engine::Color::white();
  s.entries.clear();
  s.visible.clear();
  s.viewDirty = true;
  s.warnings = s.errors = s.infos = s.asserts = 0;
}

std::vector<LogConsoleEntry> LogConsole::Entries() {
  Lock lock(S().mutex);
  return S().entries;
}
size_t LogConsole::EntryCount() {
  Lock lock(S().mutex);
  return S().entries.size();
}
std::vector<int> LogConsole::VisibleIndexes() {
  Lock lock(S().mutex);
  return S().visible;
}
int LogConsole::VisibleCount() {
  Lock lock(S().mutex);
  return static_cast<int>(S().visible.size());
}
bool LogConsole::GetVisibleEntry(int visibleIndex, LogConsoleEntry& out) {
  Lock lock(S().mutex);
  const Store& s = S();
  if (visibleIndex < 0 || visibleIndex >= static_cast<int>(s.visible.size())) return false;
  const int index = s.visible[static_cast<size_t>(visibleIndex)];
  if (index < 0 || index >= static_cast<int>(s.entries.size())) return false;
  out = s.entries[static_cast<size_t>(index)];
  return true;
}
int LogConsole::Warnings() {
  Lock lock(S().mutex);
  return S().warnings;
}
int LogConsole::Errors() {
  Lock lock(S().mutex);
  return S().errors;
}
int LogConsole::Infos() {
  Lock lock(S().mutex);
  return S().infos;
}
int LogConsole::Asserts() {
  Lock lock(S().mutex);
  return S().asserts;
}
engine::Color LogConsole::BadgeColor() {
  Lock lock(S().mutex);
  return S().badge;
}
bool LogConsole::EntriesAdded() {
  Lock lock(S().mutex);
  return S().entriesAdded;
}
void LogConsole::ResetEntriesAdded() {
  Lock lock(S().mutex);
  S().entriesAdded = false;
}
bool LogConsole::ViewDirty() {
  Lock lock(S().mutex);
  return S().viewDirty;
}
void LogConsole::ResetViewDirty() {
  Lock lock(S().mutex);
  S().viewDirty = false;
}

void LogConsole::ResetForTests() {
  Detach();
  Store& s = S();
  Lock lock(s.mutex);
  s.loader = nullptr;
  s.root = nullptr;
  for (auto& p : s.parts) p = nullptr;
  s.mode = 0;
  s.entries.clear();
  s.visible.clear();
  s.warnings = s.errors = s.infos = s.asserts = 0;
  s.badge = engine::Color::white();
  s.entriesAdded = s.viewDirty = false;
  s.filters = {true, true, true, true};
}

}  // namespace kestrel
