#pragma once
// The one channel from the update flows to the start scene's view. The flows
// never touch interface objects: they raise these events, and the view (or
// the host's progress line) listens. Raising an event without listeners does
// nothing. The hub lives for the whole run; listeners stay until removed.
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Singleton.h"

namespace kestrel::app {

using UpdateAction = std::function<void()>;

/// A list of listeners under integer tokens, called in the order they were added.
template <class... Args>
class HubEvent {
 public:
  using Listener = std::function<void(Args...)>;
  int Add(Listener listener) {
    int token = ++last_;
    listeners_.emplace(token, std::move(listener));
    return token;
  }
  void Remove(int token) { listeners_.erase(token); }
  bool HasListeners() const { return !listeners_.empty(); }
  void Raise(Args... args) const {
    // A listener may add or remove listeners; the call list is fixed first.
    std::vector<Listener> calls;
    calls.reserve(listeners_.size());
    for (const auto& [token, l] : listeners_) calls.push_back(l);
    for (const auto& l : calls) l(args...);
  }
  void Clear() { listeners_.clear(); }

 private:
  std::map<int, Listener> listeners_;
  int last_ = 0;
};

class UpdateEventHub final : public Singleton<UpdateEventHub> {
 public:
  /// Text ids of the update screens.
  static constexpr int kTextReadingPackageVersion = 67000;
  static constexpr int kTextPackageVersionUnreadable = 67001;
  static constexpr int kTextCopyingPackage = 67002;
  static constexpr int kTextRequestingVersion = 67004;
  static constexpr int kTextAppUpdateRequired = 67006;
  static constexpr int kTextStoreAddressMissing = 67007;
  static constexpr int kTextDownloading = 67012;
  static constexpr int kTextUpdateFailed = 67013;
  static constexpr int kTextInstalled = 67014;
  static constexpr int kTextFatalTitle = 67015;
  static constexpr int kTextDownloadSize = 67016;
  static constexpr int kTextOffline = 67017;

  HubEvent<bool> SoundSwitch;
  HubEvent<float> ProgressChanged;
  HubEvent<const std::string&> StatusChanged;
  HubEvent<const std::string&> PercentChanged;
  HubEvent<const std::string&> DetailChanged;
  HubEvent<bool> AppUpdateShown;
  HubEvent<bool> ConfirmShown;
  HubEvent<bool> DialogShown;
  HubEvent<const std::string&> DialogMessageChanged;
  HubEvent<int32_t> DialogMessageIdChanged;
  HubEvent<int32_t> DialogTitleIdChanged;
  HubEvent<const UpdateAction&> DialogFirstActionChanged;
  HubEvent<const UpdateAction&> DialogSecondActionChanged;
  HubEvent<bool, bool, bool> DialogButtonsChanged;
  HubEvent<const UpdateAction&> ConfirmActionChanged;
  HubEvent<int32_t, const std::vector<std::string>&> ConfirmTextChanged;
  HubEvent<const std::string&> AppUpdateAddressChanged;

  /// Called by Release (the view adds its hide operation here).
  UpdateAction ReleaseAction;

  // Raise forms the flows call.
  void RaiseSoundSwitch(bool on) { SoundSwitch.Raise(on); }
  void RaiseProgressChanged(float value) { ProgressChanged.Raise(value); }
  void RaiseStatusChanged(const std::string& text) { StatusChanged.Raise(text); }
  /// The status by text id (through UpdateTexts).
  void RaiseStatusId(int32_t id);
  void RaisePercentChanged(const std::string& text) { PercentChanged.Raise(text); }
  void RaiseDetailChanged(const std::string& text) { DetailChanged.Raise(text); }
  void RaiseAppUpdateShown(bool shown) { AppUpdateShown.Raise(shown); }
  void RaiseConfirmShown(bool shown) { ConfirmShown.Raise(shown); }
  void RaiseAppUpdateAddressChanged(const std::string& address) { AppUpdateAddressChanged.Raise(address); }

  /// The dialog every update failure ends in: title 67015, message 67013 and
  /// one button, which quits the application. Counted for observers.
  void ShowFatalPrompt();
  int FatalPromptCount() const { return fatalPrompts_; }
  /// Runs ReleaseAction when set (right before the main scene loads).
  void Release();

  /// Drops every listener and the release action (a new start scene, tests).
  void ClearAll();

 private:
  friend class Singleton<UpdateEventHub>;
  UpdateEventHub() = default;
  int fatalPrompts_ = 0;
};

/// The texts of the update screens by id. The headless client carries its own
/// English texts; the language layer may install a lookup that replaces them.
class UpdateTexts {
 public:
  using Lookup = std::function<std::string(int32_t id)>;
  static std::string Get(int32_t id);
  /// Formats "{0}"-style arguments into the text of `id`.
  static std::string Format(int32_t id, const std::vector<std::string>& args);
  static void SetLookup(Lookup lookup);
};

}  // namespace kestrel::app
