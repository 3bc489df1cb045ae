#pragma once
// A set of sound banks loaded once and unloaded together. Each bank the sound
// engine accepts (loaded, or loaded already) is recorded with its id; a failed
// load is logged and not recorded, so the next Load of that name tries again.
// UnloadAll keeps the records: a later Load of a recorded name does nothing.
// With the sound switch off every name is recorded with id 0. Derived sets
// fill the own bank names (CRTP: TSelf is the set's class). Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "battle/ports/Sounds.h"
#include "core/Log.h"

namespace kestrel::battle {

template <class TSelf>
class SoundBankSet {
 public:
  virtual ~SoundBankSet() = default;

  void Load(std::string_view name) {
    if (loadedBanks_.count(name)) return;
    uint32_t id = 0;
    const int result = Sounds::LoadBank(name, -1, &id);
    if (result == Sounds::kBankLoaded || result == Sounds::kBankAlreadyLoaded) {
      loadedBanks_.emplace(std::string(name), id);
      return;
    }
    Log::ErrorFormat("sound bank {0} did not load: {1}", std::string(name), ResultName(result));
  }
  /// Loads the own bank names in order.
  void LoadAll() {
    for (const std::string& name : bankNames_) Load(name);
  }
  void UnloadAll() {
    for (const auto& [name, id] : loadedBanks_) Sounds::UnloadBank(id);
  }

  const std::vector<std::string>& GetBankNames() const { return bankNames_; }
  void SetBankNames(std::vector<std::string> names) { bankNames_ = std::move(names); }
  const std::map<std::string, uint32_t, std::less<>>& GetLoadedBanks() const { return loadedBanks_; }

  /// The name of a load result code, for the log.
  static std::string ResultName(int code) {
    switch (code) {
      case 1: return "Success";
      case 2: return "Fail";
      case 66: return "FileNotFound";
      case 69: return "BankAlreadyLoaded";
      default: return "Result" + std::to_string(code);
    }
  }

 protected:
  SoundBankSet() = default;

  std::vector<std::string> bankNames_;
  std::map<std::string, uint32_t, std::less<>> loadedBanks_;
};

}  // namespace kestrel::battle
