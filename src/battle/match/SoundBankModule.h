#pragma once
// Module 802. Keeps the one extra sound bank the scripts name. Holds no state yet; its hooks do nothing.

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::battle {

class SoundBankModule final : public Singleton<SoundBankModule>, public ModuleBase {
 public:
  static constexpr int kModuleId = 802;

 private:
  friend class Singleton<SoundBankModule>;
  SoundBankModule() = default;
};

}  // namespace kestrel::battle
