/*
 * Loads the languages an index file lists, one file after another in coroutines, and answers text
 * lookups by id. Each listed file counts as handled whether it loads or fails; when the count
 * reaches the expected number, the saved or the system language is chosen and the ready callbacks
 * run. A change of language is saved, puts the active texts into a refresh queue and is then
 * announced. That queue refreshes a limited number of texts per run. The folder sources must be
 * set before the folder is first asked for, because the answer is kept.
 */
#include "ui/LanguageManager.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/WebRequest.h"
#include "ui/LocalizedText.h"

namespace kestrel::ui {

namespace {

struct Folders {
  LanguageManager::FolderSource downloaded;
  LanguageManager::FolderSource builtIn;
};
// Created at first use and not destroyed at exit, so it stays readable while other statics are
// torn down.
Folders& F() {
  static auto* f = new Folders();
  return *f;
}

/// The first member of `root` whose value has the wanted JSON type.
const nlohmann::json* FirstMember(const nlohmann::json& root, nlohmann::json::value_t type) {
  // The JSON library keeps object members sorted by key, so "first" means lowest key, not first in
  // the file: with arrays under "b" and "a", the one under "a" is returned.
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
    // The whole key has to be the number: "12a" stops after 2 of its 3 characters and is refused.
    // The range test matters where long is wider than int.
    if (used != key.size() || v < INT32_MIN || v > INT32_MAX) return false;
    id = static_cast<int>(v);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string Join(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  if (folder.back() == '/' || folder.back() == '\\') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

// Index entries are file names inside the folder, never paths out of it.
bool SafeFileName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name != "." && name != "..";
}

// By the engine's system languages, 0 Afrikaans to 41 ChineseTraditional.
constexpr std::array<const char*, 42> kNames = {
    "Afrikaans",  "Arabic",     "Basque",     "Belarusian", "Bulgarian",  "Catalan",    "ChineseSimplified",
    "Czech",      "Danish",     "Dutch",      "English",    "Estonian",   "Faroese",    "Finnish",
    "French",     "German",     "Greek",      "Hebrew",     "Hungarian",  "Icelandic",  "Indonesian",
    "Italian",    "Japanese",   "Korean",     "Latvian",    "Lithuanian", "Norwegian",  "Polish",
    "Portuguese", "Romanian",   "Russian",    "SerboCroatian", "Slovak",  "Slovenian",  "Spanish",
    "Swedish",    "Thai",       "Turkish",    "Ukrainian",  "Vietnamese", "ChineseSimplified",
    "ChineseTraditional"};
constexpr const char* kChineseCode = "Chinese";

// The specific culture of each language the device can report; "no" alone
// stands for Norwegian Bokmal.
constexpr std::array<std::pair<std::string_view, std::string_view>, 42> kSpecificCultures = {{
    {"af", "af-ZA"}, {"ar", "ar-SA"}, {"be", "be-BY"}, {"bg", "bg-BG"}, {"ca", "ca-ES"}, {"cs", "cs-CZ"},
    {"da", "da-DK"}, {"de", "de-DE"}, {"el", "el-GR"}, {"en", "en-US"}, {"es", "es-ES"}, {"et", "et-EE"},
    {"eu", "eu-ES"}, {"fi", "fi-FI"}, {"fo", "fo-FO"}, {"fr", "fr-FR"}, {"he", "he-IL"}, {"hr", "hr-HR"},
    {"hu", "hu-HU"}, {"id", "id-ID"}, {"is", "is-IS"}, {"it", "it-IT"}, {"ja", "ja-JP"}, {"ko", "ko-KR"},
    {"lt", "lt-LT"}, {"lv", "lv-LV"}, {"nb", "nb-NO"}, {"nl", "nl-NL"}, {"no", "nb-NO"}, {"pl", "pl-PL"},
    {"pt", "pt-BR"}, {"ro", "ro-RO"}, {"ru", "ru-RU"}, {"sk", "sk-SK"}, {"sl", "sl-SI"}, {"sr", "sr-RS"},
    {"sv", "sv-SE"}, {"th", "th-TH"}, {"tr", "tr-TR"}, {"uk", "uk-UA"}, {"vi", "vi-VN"}, {"zh", "zh-CN"},
}};

// False for empty text, which all_of alone would accept. The cast to unsigned char is required
// because the character functions are undefined for negative values.
bool AllOf(std::string_view text, int (*test)(int)) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [test](char c) {
    return test(static_cast<unsigned char>(c)) != 0;
  });
}

std::string Cased(std::string_view text, int (*convert)(int)) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(convert(static_cast<unsigned char>(c)));
  return out;
}

// The path is taken by value because the coroutine outlives the call that started it, and a
// reference could dangle at the first resume. The manager is held by reference and must outlive
// the routine.
engine::Routine LoadFile(LanguageManager& m, std::string path) {
  const std::string address = LanguageManager::ToAddress(path);
  std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(address);
  co_yield request->SendWebRequest();
  if (request->isNetworkError() || request->isHttpError()) {
    Log::ErrorFormat("LanguageManager: cannot fetch the language file {1}: {0}", request->error(), address);
    co_yield nullptr;
    // A failed file still raises the count; otherwise the expected number would not be reached and
    // the manager would not become ready.
    m.SelectInitialLanguage(m.GetLoadedFileCount() + 1);
    co_return;
  }
  const std::string text = request->downloadHandler() ? request->downloadHandler()->text() : std::string();
  request->Dispose();
  m.ParseLanguageFile(text);
  // The result of parsing is not looked at, so an unreadable or duplicate file counts as handled
  // too.
  m.SelectInitialLanguage(m.GetLoadedFileCount() + 1);
  co_yield nullptr;
}

engine::Routine Load(LanguageManager& m, std::function<void()> finishWithoutFiles) {
  const std::string folder = m.GetLanguageFolder();
  const std::string address = m.GetIndexUrl();
  std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(address);
  co_yield request->SendWebRequest();
  if (request->isNetworkError() || request->isHttpError()) {
    Log::ErrorFormat("LanguageManager: cannot fetch the language index {1}: {0}", request->error(), address);
    finishWithoutFiles();
    co_return;
  }
  std::vector<std::string> files;
  std::string error;
  if (!LanguageManager::ParseIndex(request->downloadHandler() ? request->downloadHandler()->text() : "", files,
                                   error)) {
    Log::Error("LanguageManager: unreadable language index " + address + ": " + error);
    finishWithoutFiles();
    co_return;
  }
  request->Dispose();
  // Has to precede the first counted file: with 0 still expected, that file alone would make the
  // manager ready.
  m.SetExpectedFileCount(static_cast<int>(files.size()));
  m.SelectInitialLanguage(0);
  // With no files nothing would raise the count, so loading is ended directly.
  if (files.empty()) {
    finishWithoutFiles();
    co_return;
  }
  for (const std::string& name : files) {
    if (!SafeFileName(name)) {
      Log::Error("LanguageManager: refused language file name '" + name + "'");
      // The refused name was included in the expected count, so it is counted here as well.
      m.SelectInitialLanguage(m.GetLoadedFileCount() + 1);
      co_yield nullptr;
      continue;
    }
    co_yield m.LoadLanguageFile(Join(folder, name));
  }
}

}  // namespace

bool LanguageManager::ParseIndex(std::string_view text, std::vector<std::string>& files, std::string& error) {
  files.clear();
  // With exceptions turned off, a syntax error yields a discarded value, which is tested next.
  nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  const nlohmann::json* list = root.is_discarded() ? nullptr : FirstMember(root, nlohmann::json::value_t::array);
  if (!list) {
    error = root.is_discarded() ? "not JSON" : "no file list";
    return false;
  }
  // An entry that is not a string becomes an empty name. It keeps its place in the expected count,
  // and Load refuses it later.
  for (const auto& f : *list) files.push_back(f.is_string() ? f.get<std::string>() : std::string());
  return true;
}

void LanguageManager::SetFolderSources(FolderSource downloaded, FolderSource builtIn) {
  F().downloaded = std::move(downloaded);
  F().builtIn = std::move(builtIn);
}

// The choice is made once and kept; neither Reset nor Unload clears it. The index file alone
// decides: when the downloaded folder has one, the language files are read from there too, so the
// two folders are not mixed.
const std::string& LanguageManager::GetLanguageFolder() {
  if (!folder_.empty()) return folder_;
  std::string candidate = Join(F().downloaded ? F().downloaded() : std::string(), kSubfolder);
  std::error_code ec;
  if (F().downloaded && std::filesystem::is_regular_file(Join(candidate, kIndexFileName), ec)) {
    folder_ = candidate;
  } else {
    folder_ = Join(F().builtIn ? F().builtIn() : engine::Application::streamingAssetsPath(), kSubfolder);
  }
  return folder_;
}

std::string LanguageManager::ToAddress(const std::string& path) {
  std::string out = path;
  std::replace(out.begin(), out.end(), '\\', '/');
  if (out.find("://") != std::string::npos) return out;
  std::error_code ec;
  std::string absolute = std::filesystem::absolute(out, ec).lexically_normal().generic_string();
  return "file://" + (ec ? out : absolute);
}

std::string LanguageManager::GetIndexUrl() { return ToAddress(Join(GetLanguageFolder(), kIndexFileName)); }

engine::EnumeratorPtr LanguageManager::LoadLanguages() {
  return Load(*this, [this] { FinishWithoutFiles(); }).Share();
}

engine::EnumeratorPtr LanguageManager::LoadLanguageFile(const std::string& path) {
  return LoadFile(*this, path).Share();
}

std::string LanguageManager::MissingText(int id) { return std::string(kMissingPrefix) + std::to_string(id); }

std::string LanguageManager::GetText(int id) const {
  // Until loading has ended, a missing language gives an empty string rather than the missing-text
  // marker.
  if (!current_) return ready_ ? MissingText(id) : std::string();
  auto it = current_->texts.find(id);
  if (it != current_->texts.end() && !it->second.empty()) return it->second;
  // An empty or missing text comes from the default language; the default's own empty text stays.
  if (current_->name == kDefaultLanguage) return it != current_->texts.end() ? it->second : MissingText(id);
  return LookupText(std::string(kDefaultLanguage), id);
}

// A format that does not fit its arguments is logged and shown as missing text, so the exception
// does not reach the caller.
std::string LanguageManager::GetTextFormatted(int id, const std::vector<engine::FormatArg>& args) const {
  try {
    return engine::FormatArgs(GetText(id), args.data(), args.size());
  } catch (const std::exception& e) {
    Log::Error("LanguageManager: cannot format text " + std::to_string(id) + ": " + e.what());
    return MissingText(id);
  }
}

// Looks in the named language only, without falling back to the default.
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
    // The default is tried only when it is loaded and is not the name asked for, so the recursion
    // goes one level deep at most. If neither is loaded, the current language stays.
    if (name != kDefaultLanguage && languages_.count(std::string(kDefaultLanguage)) != 0) {
      SetLanguage(std::string(kDefaultLanguage));
    }
    return;
  }
  // The current language is replaced before anything is queued or announced, because refreshes and
  // listeners read their texts through it.
  current_ = it->second;
  SaveLanguage();
  auto& queue = TextRefreshQueue::GetInstance();
  for (const auto& [handle, text] : texts_) {
    // Inactive texts are left out of the queue.
    if (text && text->IsActive()) queue.Add(text);
  }
  languageChanged.Invoke();
  EventMessenger::Broadcast(EventIds::At(kChangedEventIndex), true);
}

void LanguageManager::SelectSystemLanguage() {
  SetLanguage(SystemLanguageToName(static_cast<int>(engine::Application::systemLanguage())));
}

std::string LanguageManager::SystemLanguageToName(int language) {
  if (language < 0 || language >= static_cast<int>(kNames.size())) return std::string(kDefaultLanguage);
  return kNames[static_cast<size_t>(language)];
}

// Unlike SystemLanguageToName, this throws outside 0 to 42 and folds the three Chinese entries, 6,
// 40 and 41, into one code. 42 lies just past the table and gives "English".
std::string LanguageManager::SystemLanguageToCode(int language) {
  if (language < 0 || language > 42) {
    throw std::out_of_range("no system language code for " + std::to_string(language));
  }
  if (language == 6 || language == 40 || language == 41) return kChineseCode;
  if (language == 42) return kNames[10];
  return kNames[static_cast<size_t>(language)];
}

// Completes or normalises a culture name. "de" is looked up and gives "de-DE"; "EN-us" only has
// its case corrected to "en-US". Empty input gives an empty culture silently, while malformed or
// unknown names are logged first.
Culture LanguageManager::GetSpecificCulture(std::string_view name) {
  if (name.empty()) return Culture{};
  const size_t dash = name.find('-');
  const std::string_view language = name.substr(0, dash);
  const std::string_view region = dash == std::string_view::npos ? std::string_view() : name.substr(dash + 1);
  // Two or three letters, optionally followed by a region of two letters or three digits: "es-419"
  // passes, "zh-Hans" does not.
  const bool wellFormed = (language.size() == 2 || language.size() == 3) && AllOf(language, isalpha) &&
                          (dash == std::string_view::npos ||
                           (region.size() == 2 && AllOf(region, isalpha)) ||
                           (region.size() == 3 && AllOf(region, isdigit)));
  if (!wellFormed) {
    Log::Error("LanguageManager: malformed culture name \"" + std::string(name) + "\"");
    return Culture{};
  }
  const std::string lower = Cased(language, tolower);
  // A name with a region is returned without consulting the table, so an unlisted pair is
  // accepted.
  if (dash != std::string_view::npos) return Culture{lower + "-" + Cased(region, toupper)};
  for (const auto& [code, specific] : kSpecificCultures) {
    if (code == lower) return Culture{std::string(specific)};
  }
  Log::Error("LanguageManager: no specific culture for \"" + std::string(name) + "\"");
  return Culture{};
}

void LanguageManager::SaveLanguage() const {
  if (!current_) return;
  engine::PlayerPrefs::SetString(kPrefsKey, current_->name);
  engine::PlayerPrefs::Save();
}

// An empty stored name counts as none saved.
bool LanguageManager::TryGetSavedLanguage(std::string& name) const {
  name = engine::PlayerPrefs::GetString(kPrefsKey);
  return !name.empty();
}

std::string LanguageManager::GetSavedOrSystemLanguage() const {
  std::string saved;
  if (TryGetSavedLanguage(saved)) return saved;
  return SystemLanguageToName(static_cast<int>(engine::Application::systemLanguage()));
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
    // Entries with a key that is no id or a value that is no string are skipped, and the rest of
    // the file is still used.
    if (!ParseId(key, id) || !value.is_string()) continue;
    // "07" and "7" are the same id; members come in key order, so the text under "7" replaces the
    // other.
    data->texts[id] = value.get<std::string>();
  }
  auto name = data->texts.find(kNameKey);
  if (name == data->texts.end() || name->second.empty()) {
    Log::Error("LanguageManager: a language file without its name entry");
    return false;
  }
  data->name = name->second;
  // The language loaded first is kept and the later one dropped whole, before its display name or
  // its place in the list is recorded.
  if (languages_.count(data->name) != 0) {
    Log::Error("LanguageManager: language loaded twice: " + data->name);
    return false;
  }
  auto display = data->texts.find(kDisplayNameKey);
  if (display != data->texts.end()) displayNames_[data->name] = display->second;
  names_.push_back(data->name);
  // std::move is only a cast until the assignment runs, so data->name can still serve as the key.
  languages_[data->name] = std::move(data);
  return true;
}

// Takes the new total of handled files, not an increment. With 3 expected, totals 1 and 2 are only
// stored and 3 ends the loading, even if just one of the files gave a language. Repeating a total
// does nothing.
void LanguageManager::SelectInitialLanguage(int count) {
  if (count == loadedFiles_) return;
  loadedFiles_ = count;
  if (ready_ || count < expectedFiles_) return;
  FinishWithoutFiles();
}

// Ends the loading in the normal case too, not only without files. The flag is set before the
// language is chosen, so listeners already see a ready manager and a nested call returns at once.
void LanguageManager::FinishWithoutFiles() {
  if (ready_) return;
  ready_ = true;
  std::string saved;
  if (TryGetSavedLanguage(saved)) {
    SetLanguage(saved);
  } else {
    SelectSystemLanguage();
  }
  Log::Info("languages ready: " + std::to_string(names_.size()) + " loaded, current " +
            (current_ ? current_->name : std::string("none")));
  // Iterates over a copy, so a callback may change the list without disturbing the loop.
  auto callbacks = ready_callbacks_;
  for (auto& cb : callbacks) {
    if (cb) cb();
  }
}

std::string LanguageManager::GetDisplayName(const std::string& name) const {
  if (!ready_) return {};
  auto it = displayNames_.find(name);
  // A loaded language without a display entry, like an unknown name, gets the fallback.
  return it != displayNames_.end() ? it->second : std::string(kDisplayFallback);
}

int LanguageManager::RegisterText(LocalizedText* text) {
  // Handles only count up, and Reset and Unload do not wind them back, so a late UnregisterText
  // does not remove a newer text.
  int handle = ++lastHandle_;
  texts_[handle] = engine::Ref<LocalizedText>(text);
  return handle;
}

void LanguageManager::UnregisterText(int handle) { texts_.erase(handle); }

// Prepares for another load: the ready flag, the counts and the callbacks go, while the registered
// texts stay.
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

// Drops the registered texts as well but leaves the ready flag alone, so after a finished load
// lookups give missing text instead of an empty string.
void LanguageManager::Unload() {
  current_.reset();
  texts_.clear();
  languages_.clear();
  names_.clear();
  displayNames_.clear();
}

std::string LanguageManagerExt::GetText(int id) {
  // Stricter than the manager itself, whose lookups take negative ids.
  if (id < 0) throw std::invalid_argument("text id must not be negative: " + std::to_string(id));
  return LanguageManager::GetInstance().GetText(id);
}

void TextRefreshQueue::Add(engine::Ref<LocalizedText> text) {
  // Duplicates are not filtered; a text added twice is refreshed twice.
  if (text) queue_.push_back(text);
}

void TextRefreshQueue::Process(const engine::Ref<LocalizedText>& text) {
  // The text may have gone between being queued and its turn.
  if (LocalizedText* t = text.get()) t->Refresh();
}

void TextRefreshQueue::Run() {
  if (!running_ || head_ >= queue_.size()) return;
  // At most kBudget entries per run: if that were 10, 25 queued texts would take runs of 10, 10
  // and 5.
  const size_t end = std::min(queue_.size(), head_ + static_cast<size_t>(kBudget));
  // Texts added by a refresh wait for the next run.
  std::vector<engine::Ref<LocalizedText>> batch(queue_.begin() + static_cast<long>(head_),
                                                queue_.begin() + static_cast<long>(end));
  // The head moves on before any refresh runs, and the batch is a copy, because a refresh may add
  // to the queue and reallocate it. The storage is cleared only once everything has been taken.
  head_ = end;
  if (head_ == queue_.size()) {
    queue_.clear();
    head_ = 0;
  }
  for (auto& text : batch) Process(text);
}

void LanguageHighlight::Awake() {
  // A graphic assigned beforehand is kept; only an empty reference is filled from the same object.
  if (!graphic) graphic = GetComponent<engine::Graphic>();
}

void LanguageHighlight::Refresh() {
  LanguagePtr current = LanguageManager::GetInstance().GetCurrentLanguage();
  // With no current language the highlight is off, which means the second colour and a disabled
  // behaviour.
  const bool on = current && current->name == languageName;
  if (graphic) graphic->SetColor(on ? firstColor : secondColor);
  if (behaviour) behaviour->SetEnabled(on);
}

}  // namespace kestrel::ui
