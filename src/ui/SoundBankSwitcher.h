#pragma once
// Module 604. Keeps one scene sound bank loaded. Holds no state yet; its hooks do nothing.

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::ui {

class SoundBankSwitcher final : public Singleton<SoundBankSwitcher>, public ModuleBase {
 public:
  static constexpr int kModuleId = 604;

 private:
  friend class Singleton<SoundBankSwitcher>;
  SoundBankSwitcher() = default;
};

}  // namespace kestrel::ui
