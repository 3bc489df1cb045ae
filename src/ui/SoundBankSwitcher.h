#pragma once
// Module 604. Keeps one scene sound bank loaded: a bank name announced under
// event 30001 unloads the current bank and loads the named one (the same
// name does nothing, an empty one leaves none). A load that is neither
// loaded (1) nor already loaded (69) leaves no current bank. Main thread only.

#include <cstdint>
#include <string>

#include "core/Callback.h"
#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::ui {

class SoundBankSwitcher final : public Singleton<SoundBankSwitcher>, public ModuleBase {
 public:
  static constexpr int kModuleId = 604;
  static constexpr int kBankEventIndex = 26;

  /// Yields once, then listens to the bank-name event.
  engine::EnumeratorPtr Init() override;
  void Release() override;

  void SwitchBank(const std::string& name);
  const std::string& GetBankName() const { return name_; }
  uint32_t GetBankId() const { return id_; }

 private:
  friend class Singleton<SoundBankSwitcher>;
  SoundBankSwitcher();
  std::string name_;
  uint32_t id_ = 0;
  Callback<std::string> listener_;
};

}  // namespace kestrel::ui
