#pragma once
// Operating-system permissions by name (camera, microphone, photo library).
// On this platform every check and request answers granted at once; the last
// known state of each permission is cached in the player preferences, and
// results the native layer reports as digit strings go through ProcessResult.
// Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::ui {

class RuntimePermissions {
 public:
  static constexpr int kDenied = 0;
  static constexpr int kGranted = 1;
  static constexpr int kShouldAsk = 2;
  static constexpr const char* kKeyPrefix = "Permission_";
  static constexpr const char* kEmptyListError = "RuntimePermissions: the permission list is null or empty";
  static constexpr const char* kEmptyNameError = "RuntimePermissions: a permission name is null or empty";
  static constexpr const char* kSettingsLine = "RuntimePermissions: opening the system settings";
  static constexpr const char* kLengthError = "RuntimePermissions: the result has another length than the permission list";
  static constexpr const char* kDigitError = "RuntimePermissions: the result holds a character that is no state digit";

  using Names = std::vector<std::string>;
  using ResultCallback = std::function<void(const std::string& permission, int state)>;
  using ResultsCallback = std::function<void(const Names& permissions, const std::vector<int>& states)>;

  static int CheckPermission(const std::string& permission);
  static int RequestPermission(const std::string& permission);
  static std::vector<int> CheckPermissions(const Names& permissions);
  static std::vector<int> RequestPermissions(const Names& permissions);
  static void RequestPermissionAsync(const std::string& permission, const ResultCallback& callback);
  static void RequestPermissionsAsync(const Names& permissions, const ResultsCallback& callback);
  static void OpenSettings();
  /// The states of the native layer's digit string, each cached (saved once when any changed); null, with one
  /// error line and nothing cached, for a string of another length or a character other than 0, 1 or 2.
  static std::optional<std::vector<int>> ProcessResult(const Names& permissions, const std::string& digits);
  static int GetCachedPermission(const std::string& permission, int defaultState);
  /// The cached states as digits in list order, 2 for a permission never seen.
  static std::string GetCachedPermissions(const Names& permissions);
  /// True when the stored value changed (the caller saves).
  static bool SetCachedPermission(const std::string& permission, int state);
  /// std::invalid_argument for an empty list or an empty name.
  static void Validate(const Names& permissions);
  static std::vector<int> AllGranted(const Names& permissions);
  static int DigitToState(char c) { return c - 48; }
  /// How often ProcessResult saved the preferences (for checks).
  static int SaveCount();
};

}  // namespace kestrel::ui
