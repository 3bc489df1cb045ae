#include "ui/RuntimePermissions.h"

#include <stdexcept>

#include "core/Log.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"

namespace kestrel::ui {

namespace {
int& Saves() {
  static int saves = 0;
  return saves;
}
std::string KeyOf(const std::string& permission) { return RuntimePermissions::kKeyPrefix + permission; }
}  // namespace

int RuntimePermissions::CheckPermission(const std::string&) { return kGranted; }
int RuntimePermissions::RequestPermission(const std::string&) { return kGranted; }

std::vector<int> RuntimePermissions::CheckPermissions(const Names& permissions) {
  Validate(permissions);
  return AllGranted(permissions);
}

std::vector<int> RuntimePermissions::RequestPermissions(const Names& permissions) {
  Validate(permissions);
  return AllGranted(permissions);
}

void RuntimePermissions::RequestPermissionAsync(const std::string& permission, const ResultCallback& callback) {
  if (callback) callback(permission, kGranted);
}

void RuntimePermissions::RequestPermissionsAsync(const Names& permissions, const ResultsCallback& callback) {
  Validate(permissions);
  if (callback) callback(permissions, AllGranted(permissions));
}

void RuntimePermissions::OpenSettings() { engine::Debug::Log(kSettingsLine); }

std::optional<std::vector<int>> RuntimePermissions::ProcessResult(const Names& permissions, const std::string& digits) {
  if (digits.size() != permissions.size()) {
    Log::Error(kLengthError);
    return std::nullopt;
  }
  // Checked whole first, so that a bad character caches nothing.
  for (char c : digits) {
    const int state = DigitToState(c);
    if (state < kDenied || state > kShouldAsk) {
      Log::Error(kDigitError);
      return std::nullopt;
    }
  }
  std::vector<int> states;
  states.reserve(digits.size());
  bool changed = false;
  for (size_t i = 0; i < digits.size(); ++i) {
    states.push_back(DigitToState(digits[i]));
    changed |= SetCachedPermission(permissions[i], states.back());
  }
  if (changed) {
    engine::PlayerPrefs::Save();
    ++Saves();
  }
  return states;
}

int RuntimePermissions::GetCachedPermission(const std::string& permission, int defaultState) {
  return engine::PlayerPrefs::GetInt(KeyOf(permission), defaultState);
}

std::string RuntimePermissions::GetCachedPermissions(const Names& permissions) {
  std::string digits;
  for (const std::string& permission : permissions) digits += std::to_string(GetCachedPermission(permission, kShouldAsk));
  return digits;
}

bool RuntimePermissions::SetCachedPermission(const std::string& permission, int state) {
  const std::string key = KeyOf(permission);
  if (engine::PlayerPrefs::GetInt(key, -1) == state) return false;
  engine::PlayerPrefs::SetInt(key, state);
  return true;
}

void RuntimePermissions::Validate(const Names& permissions) {
  if (permissions.empty()) throw std::invalid_argument(kEmptyListError);
  for (const std::string& permission : permissions)
    if (permission.empty()) throw std::invalid_argument(kEmptyNameError);
}

std::vector<int> RuntimePermissions::AllGranted(const Names& permissions) {
  return std::vector<int>(permissions.size(), kGranted);
}

int RuntimePermissions::SaveCount() { return Saves(); }

}  // namespace kestrel::ui
