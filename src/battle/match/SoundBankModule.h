#pragma once
// Module 802. Keeps the one extra sound bank the scripts name through event
// 20014: a new name unloads the bank loaded before and loads the new one; the
// same name again does nothing; an empty name unloads and records none.

#include <cstdint>
#include <string>
#include <utility>

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::battle {

class SoundBankModule final : public Singleton<SoundBankModule>, public ModuleBase {
 public:
  static constexpr int kModuleId = 802;
  /// The position of the bank request event in the event id table.
  static constexpr int kBankRequestEvent = 22;

  /// Yields one frame, then listens to the bank requests.
  engine::EnumeratorPtr Init() override;
  /// Stops listening (the loaded bank stays loaded).
  void Release() override;

  void OnBankRequested(const std::string& name);
  /// The loaded bank's name and id; (empty, 0) for none.
  const std::pair<std::string, uint32_t>& GetCurrentBank() const { return current_; }

 private:
  friend class Singleton<SoundBankModule>;
  SoundBankModule() = default;
  std::pair<std::string, uint32_t> current_;
};

}  // namespace kestrel::battle
