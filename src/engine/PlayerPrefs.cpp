/*
 * Keeps one process-wide map of typed values behind a mutex and mirrors it to a JSON file. Reads,
 * changes and saves enter through Loaded, which takes the lock and fills the map when it does not
 * belong to the current path yet. Changes touch only the map and raise the dirty flag; Save
 * serializes the map and replaces the file, and the flag falls after a successful write or a fresh
 * load. Each entry carries its type name, so a loaded value gets back the variant alternative it
 * was saved from.
 */
#include "engine/PlayerPrefs.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>
#include <variant>

#include "engine/Application.h"
#include "engine/DamagedFile.h"
#include "engine/Debug.h"

namespace kestrel::engine {

namespace {

using Value = std::variant<int, float, std::string>;

struct Store {
  std::mutex mutex;
  // The transparent comparator lets find take a string_view without building a string for each
  // lookup.
  std::map<std::string, Value, std::less<>> values;
  std::filesystem::path loadedFrom;
  bool loaded = false;
  bool dirty = false;
};

Store& store() {
  // Never freed, so a call made while other statics are being destroyed still finds a live mutex
  // and map.
  static auto* s = new Store();
  return *s;
}

// Expects an integer JSON number. The unsigned case is tested first because a huge value read as
// int64_t would wrap: 18446744073709551615 would become -1 and seem to fit.
bool FitsInt(const nlohmann::json& v) {
  if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
  const int64_t n = v.get<int64_t>();
  return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
}

// The caller holds the mutex. Replaces the whole map, so unsaved changes are lost.
void LoadLocked(Store& s, const std::filesystem::path& file) {
  s.values.clear();
  // Set before the early returns: a missing file counts as loaded and is not looked for again on
  // each access.
  s.loaded = true;
  s.dirty = false;
  s.loadedFrom = file;
  std::error_code ec;
  // A temp file left by an interrupted save is never the truth: the rename did not happen.
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  std::filesystem::remove(tmp, ec);
  if (!std::filesystem::exists(file, ec)) return;
  std::ifstream in(file, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  if (!in.good() && !in.eof()) {
    Debug::LogError("PlayerPrefs: cannot read " + file.string());
    return;
  }
  try {
    nlohmann::json j = nlohmann::json::parse(buf.str());
    const nlohmann::json& entries = j.at("entries");
    if (!entries.is_object()) throw std::runtime_error("entries is not an object");
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      const nlohmann::json& e = it.value();
      const std::string& type = e.at("type").get_ref<const std::string&>();
      const nlohmann::json& v = e.at("value");
      if (type == "int") {
        // A number that is no 32-bit int is refused rather than cut down to one.
        if (v.is_number() && (!v.is_number_integer() || !FitsInt(v))) {
          Debug::LogError("PlayerPrefs: refused the int '" + it.key() + "' of " + file.string() + ": " + v.dump() +
                          " is not a 32-bit whole number");
          continue;
        }
        // A value of the wrong kind, such as a string, throws here and condemns the whole file,
        // while an out-of-range number above costs only its own entry.
        s.values[it.key()] = v.get<int>();
      } else if (type == "float") {
        if (v.is_string()) {
          const std::string& t = v.get_ref<const std::string&>();
          // Non-finite floats are stored as text, as Serialize writes them; text other than the
          // two infinities reads as NaN.
          float f = t == "Infinity" ? INFINITY : t == "-Infinity" ? -INFINITY : NAN;
          s.values[it.key()] = f;
        } else {
          const double d = v.get<double>();
          // Checked before the cast, since converting a double beyond the float range is
          // undefined. For example 1e39 is refused, as the largest float is about 3.4e38.
          if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) {
            Debug::LogError("PlayerPrefs: refused the float '" + it.key() + "' of " + file.string() + ": " + v.dump() +
                            " is beyond the float range");
            continue;
          }
          s.values[it.key()] = static_cast<float>(d);
        }
      } else if (type == "string") {
        s.values[it.key()] = v.get<std::string>();
      } else {
        throw std::runtime_error("unknown type '" + type + "' for key '" + it.key() + "'");
      }
    }
  } catch (const std::exception& e) {
    // Drops the entries read before the failure too, so a damaged file never yields half of its
    // preferences.
    s.values.clear();
    std::filesystem::path aside = CorruptCopyPath(file);
    std::filesystem::rename(file, aside, ec);
    Debug::LogError("PlayerPrefs: " + file.string() + " is damaged (" + e.what() + "); kept as " +
                    aside.string() + ", starting empty.");
  }
}

// The lock is handed to the caller through the parameter and must outlive every use of the
// returned store. The mutex is not recursive, so code running under it must not call a method that
// locks again.
Store& Loaded(std::unique_lock<std::mutex>& lock) {
  Store& s = store();
  lock = std::unique_lock<std::mutex>(s.mutex);
  std::filesystem::path file = PlayerPrefs::FilePath();
  // The path is compared on each access, which is how a changed data folder is noticed.
  if (!s.loaded || s.loadedFrom != file) {
    if (s.loaded && s.dirty) {
      Debug::LogWarning("PlayerPrefs: the persistent folder changed; unsaved preferences are dropped.");
    }
    LoadLocked(s, file);
  }
  return s;
}

std::string Serialize(const Store& s) {
  nlohmann::json entries = nlohmann::json::object();
  for (const auto& [key, value] : s.values) {
    nlohmann::json e;
    if (const int* i = std::get_if<int>(&value)) {
      e["type"] = "int";
      e["value"] = *i;
    } else if (const float* f = std::get_if<float>(&value)) {
      e["type"] = "float";
      if (std::isfinite(*f)) {
        // The float widens to double without loss, so the cast on loading restores the same value.
        e["value"] = *f;
      } else {
        // JSON has no literals for these values, and the library would write null, which could not
        // be read back as a float.
        e["value"] = std::isnan(*f) ? "NaN" : (*f > 0 ? "Infinity" : "-Infinity");
      }
    } else {
      e["type"] = "string";
      e["value"] = std::get<std::string>(value);
    }
    entries[key] = std::move(e);
  }
  nlohmann::json j;
  j["format"] = 1;
  j["entries"] = std::move(entries);
  // Invalid UTF-8 in a value is replaced rather than failing the whole save.
  return j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// The temp file sits beside the target, so the rename stays within one file system and swaps the
// file in one step. Returns false on failure, with the old file untouched.
bool WriteAtomically(const std::filesystem::path& file, const std::string& bytes) {
  std::error_code ec;
  // An error here is not checked on its own; a missing folder makes the fopen below fail.
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    Debug::LogError("PlayerPrefs: cannot write " + tmp.string() + ": " + std::strerror(errno));
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The call stands left of the && so that it runs even after an earlier failure; fclose in
  // particular must always release the handle. The data is flushed and synced before the rename,
  // so the final name does not point at bytes still waiting to be written.
  ok = std::fflush(f) == 0 && ok;
  ok = ::fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok) {
    std::filesystem::rename(tmp, file, ec);
    ok = !ec;
  }
  if (!ok) {
    Debug::LogError("PlayerPrefs: saving " + file.string() + " failed; the previous file is kept.");
    std::filesystem::remove(tmp, ec);
  }
  return ok;
}

// T must be exactly one of the variant's types. The new value replaces an old one of another type.
template <class T>
void Put(std::string_view key, T value) {
  std::unique_lock<std::mutex> lock;
  Store& s = Loaded(lock);
  s.values.insert_or_assign(std::string(key), std::move(value));
  s.dirty = true;
}

/// The value under the key when it holds a T, else the default.
template <class T>
T Read(std::string_view key, T defaultValue) {
  std::unique_lock<std::mutex> lock;
  Store& s = Loaded(lock);
  auto it = s.values.find(key);
  if (it == s.values.end()) return defaultValue;
  const T* v = std::get_if<T>(&it->second);
  // Returns a copy, so nothing refers into the map once the lock is released.
  return v ? *v : defaultValue;
}

}  // namespace

std::filesystem::path PlayerPrefs::FilePath() {
  return Application::settings().persistentDataPath / "playerprefs.json";
}

void PlayerPrefs::SetInt(std::string_view key, int value) { Put(key, value); }

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) { return Read(key, defaultValue); }

void PlayerPrefs::SetFloat(std::string_view key, float value) { Put(key, value); }

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) { return Read(key, defaultValue); }

// Copied into a std::string because the variant holds no string_view.
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  return Read(key, std::string(defaultValue));
}

// True whatever type the key holds: after SetInt, GetFloat gives its default although the key
// exists.
bool PlayerPrefs::HasKey(std::string_view key) {
  std::unique_lock<std::mutex> lock;
  Store& s = Loaded(lock);
  return s.values.find(key) != s.values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  std::unique_lock<std::mutex> lock;
  Store& s = Loaded(lock);
  auto it = s.values.find(key);
  // Deleting an absent key leaves the flag alone, so it causes no write.
  if (it != s.values.end()) {
    s.values.erase(it);
    s.dirty = true;
  }
}

void PlayerPrefs::DeleteAll() {
  std::unique_lock<std::mutex> lock;
  Store& s = Loaded(lock);
  // Tested before the clear. An empty map does not lower the flag, since earlier deletions may
  // still be unsaved.
  if (!s.values.empty()) s.dirty = true;
  s.values.clear();
}

bool PlayerPrefs::Save() {
  std::unique_lock<std::mutex> lock;
  Store& s = Loaded(lock);
  if (!s.dirty) return true;
  // On failure the flag stays raised, so the next Save tries again. The lock is held during the
  // write, keeping the file and the flag in step with the map.
  if (!WriteAtomically(s.loadedFrom, Serialize(s))) return false;
  s.dirty = false;
  return true;
}

void PlayerPrefs::Reload() {
  Store& s = store();
  // Locks directly instead of through Loaded, which could read the file once before this forced
  // read.
  std::lock_guard<std::mutex> lock(s.mutex);
  LoadLocked(s, FilePath());
}

}  // namespace kestrel::engine
