#pragma once
// Player preferences: int, float and string values by key, kept in memory and
// persisted to "playerprefs.json" in the persistent data folder. The file is
// read on first use (and again when the folder changes) and written by Save
// through a temp file and a rename, so a torn write leaves the last good file
// in place. A key holds one type; reading it as another type gives the default.
// A file that cannot be read is kept aside as "<file>.corrupt" and the
// preferences start empty. Thread-safe.

#include <filesystem>
#include <string>
#include <string_view>

namespace kestrel::engine {

class PlayerPrefs {
 public:
  static void SetInt(std::string_view key, int value);
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetFloat(std::string_view key, float value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static void SetString(std::string_view key, std::string_view value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  /// Writes the file when anything changed; false (with an error logged) when it could not.
  static bool Save();

  /// The preferences file.
  static std::filesystem::path FilePath();
  /// Drops the in-memory state (unsaved changes too) and reads the file again, as a restart does.
  static void Reload();
};

}  // namespace kestrel::engine
