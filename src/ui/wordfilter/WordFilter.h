#pragma once
// Module 703. The sensitive-word filter. Holds no state yet; its hooks do nothing.

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::ui {

class WordFilter final : public Singleton<WordFilter>, public ModuleBase {
 public:
  static constexpr int kModuleId = 703;

 private:
  friend class Singleton<WordFilter>;
  WordFilter() = default;
};

}  // namespace kestrel::ui
