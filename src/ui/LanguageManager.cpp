#include "ui/LanguageManager.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "core/Log.h"
#include "engine/PlayerPrefs.h"
#include "ui/LocalizedText.h"

namespace kestrel::ui {

namespace {

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return static_cast<bool>(in) || in.eof();
}

/// The first member of `root` whose value has the wanted JSON type.
const nlohmann::json* FirstMember(const nlohmann::json& root, nlohmann::json::value_t type) {
  if (!root.is_object()) return nullptr;
  for (const auto& [key, value] : root.items()) {
    if (value.type() == type) return &value;
  }
  return nullptr;
}

bool ParseId(const std::string& key, int& id) {
  try {
    size_t used = 0;
    long v = std::stol(key, &used, 10);
    if (used != key.size() || v < INT32_MIN || v > INT32_MAX) return false;
    id = static_cast<int>(v);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

engine::Routine LoadLanguages(LanguageManager& m) {
  const std::string folder = m.GetLanguageFolder();
  if (folder.empty()) co_return;
  const std::string indexPath = folder + "/" + std::string(LanguageManager::kIndexFileName);
  std::string text;
  if (!ReadFile(indexPath, text)) {
    Log::Error("LanguageManager: cannot read the language index " + indexPath);
    co_return;
  }
  std::vector<std::string> files;
  try {
    auto root = nlohmann::json::parse(text);
    const nlohmann::json* list = FirstMember(root, nlohmann::json::value_t::array);
    if (!list) throw std::runtime_error("no file list");
    for (const auto& f : *list) {
      if (f.is_string()) files.push_back(f.get<std::string>());
    }
  } catch (const std::exception& e) {
    Log::Error("LanguageManager: unreadable language index " + indexPath + ": " + e.what());
    co_return;
  }
  m.SetExpectedFileCount(static_cast<int>(files.size()));
  m.SelectInitialLanguage(0);
  for (const std::string& name : files) {
    // Index entries are file names inside the folder, never paths out of it.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name == "." || name == "..") {
      Log::Error("LanguageManager: refused language file name '" + name + "'");
      co_yield nullptr;
      continue;
    }
    std::string body;
    if (!ReadFile(folder + "/" + name, body)) {
      Log::Error("LanguageManager: cannot read the language file " + name);
      co_yield nullptr;
      continue;
    }
    m.ParseLanguageFile(body);
    m.SelectInitialLanguage(m.GetLoadedFileCount() + 1);
    co_yield nullptr;
  }
}

}  // namespace

engine::EnumeratorPtr LanguageManager::Init() { return LoadLanguages(*this).Share(); }

void LanguageManager::Update() { TextRefreshQueue::GetInstance().Run(); }

std::string LanguageManager::MissingText(int id) { return std::string(kMissingPrefix) + std::to_string(id); }

std::string LanguageManager::GetText(int id) const {
  if (!current_) return ready_ ? MissingText(id) : std::string();
  auto it = current_->texts.find(id);
  if (it != current_->texts.end() && !it->second.empty()) return it->second;
  if (current_->name == kDefaultLanguage) return it != current_->texts.end() ? it->second : MissingText(id);
  return LookupText(std::string(kDefaultLanguage), id);
}

std::string LanguageManager::LookupText(const std::string& name, int id) const {
  auto lang = languages_.find(name);
  if (lang == languages_.end()) return ready_ ? MissingText(id) : std::string();
  auto it = lang->second->texts.find(id);
  return it != lang->second->texts.end() ? it->second : MissingText(id);
}

void LanguageManager::SetLanguage(const std::string& name) {
  if (current_ && current_->name == name) return;
  auto it = languages_.find(name);
  if (it == languages_.end()) {
    if (name != kDefaultLanguage && languages_.count(std::string(kDefaultLanguage)) != 0) {
      SetLanguage(std::string(kDefaultLanguage));
    }
    return;
  }
  current_ = it->second;
  SaveLanguage();
  auto& queue = TextRefreshQueue::GetInstance();
  for (const auto& [handle, text] : texts_) {
    if (text && text->IsActive()) queue.Add(text);
  }
  languageChanged.Invoke();
}

void LanguageManager::SaveLanguage() const {
  if (!current_) return;
  engine::PlayerPrefs::SetString(kPrefsKey, current_->name);
  engine::PlayerPrefs::Save();
}

bool LanguageManager::TryGetSavedLanguage(std::string& name) const {
  name = engine::PlayerPrefs::GetString(kPrefsKey);
  return !name.empty();
}

bool LanguageManager::ParseLanguageFile(std::string_view text) {
  nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  const nlohmann::json* map = root.is_discarded() ? nullptr : FirstMember(root, nlohmann::json::value_t::object);
  if (!map) {
    Log::Error("LanguageManager: unreadable language file");
    return false;
  }
  auto data = std::make_shared<LanguageData>();
  for (const auto& [key, value] : map->items()) {
    int id = 0;
    if (!ParseId(key, id) || !value.is_string()) continue;
    data->texts[id] = value.get<std::string>();
  }
  auto name = data->texts.find(kNameKey);
  if (name == data->texts.end() || name->second.empty()) {
    Log::Error("LanguageManager: a language file without its name entry");
    return false;
  }
  data->name = name->second;
  if (languages_.count(data->name) != 0) {
    Log::Error("LanguageManager: language loaded twice: " + data->name);
    return false;
  }
  auto display = data->texts.find(kDisplayNameKey);
  if (display != data->texts.end()) displayNames_[data->name] = display->second;
  names_.push_back(data->name);
  languages_[data->name] = std::move(data);
  return true;
}

void LanguageManager::SelectInitialLanguage(int count) {
  if (count == loadedFiles_) return;
  loadedFiles_ = count;
  if (ready_ || count < expectedFiles_) return;
  ready_ = true;
  std::string saved;
  SetLanguage(TryGetSavedLanguage(saved) ? saved : std::string(kDefaultLanguage));
  auto callbacks = ready_callbacks_;
  for (auto& cb : callbacks) {
    if (cb) cb();
  }
}

std::string LanguageManager::GetDisplayName(const std::string& name) const {
  if (!ready_) return {};
  auto it = displayNames_.find(name);
  return it != displayNames_.end() ? it->second : name;
}

int LanguageManager::RegisterText(LocalizedText* text) {
  int handle = ++lastHandle_;
  texts_[handle] = engine::Ref<LocalizedText>(text);
  return handle;
}

void LanguageManager::UnregisterText(int handle) { texts_.erase(handle); }

void LanguageManager::Reset() {
  current_.reset();
  languages_.clear();
  names_.clear();
  displayNames_.clear();
  ready_ = false;
  expectedFiles_ = 0;
  loadedFiles_ = 0;
  ready_callbacks_.clear();
}

void LanguageManager::Unload() {
  current_.reset();
  texts_.clear();
  languages_.clear();
  names_.clear();
  displayNames_.clear();
}

std::string LanguageManagerExt::GetText(int id) {
  if (id < 0) throw std::invalid_argument("text id must not be negative: " + std::to_string(id));
  return LanguageManager::GetInstance().GetText(id);
}

void TextRefreshQueue::Add(engine::Ref<LocalizedText> text) {
  if (text) queue_.push_back(text);
}

void TextRefreshQueue::Run() {
  if (!running_ || queue_.empty()) return;
  size_t n = std::min(queue_.size(), static_cast<size_t>(kBudget));
  std::vector<engine::Ref<LocalizedText>> batch(queue_.begin(), queue_.begin() + static_cast<long>(n));
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(n));
  for (auto& text : batch) {
    if (LocalizedText* t = text.get()) t->Refresh();
  }
}

}  // namespace kestrel::ui
