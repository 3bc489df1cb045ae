#pragma once
// Module 201: loads every config table during start-up. Its Init's first step
// loads the tables and yields once; the second step ends it.

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::config {

class ConfigLoader final : public Singleton<ConfigLoader>, public ModuleBase {
 public:
  static constexpr int kModuleId = 201;

  engine::EnumeratorPtr Init() override;

 private:
  friend class Singleton<ConfigLoader>;
  ConfigLoader() = default;
};

}  // namespace kestrel::config
