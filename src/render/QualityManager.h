#pragma once
// Graphics quality module (102). Holds no state yet; its hooks do nothing.

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::render {

class QualityManager final : public Singleton<QualityManager>, public ModuleBase {
 public:
  static constexpr int kModuleId = 102;

  engine::EnumeratorPtr Init() override;

 private:
  friend class Singleton<QualityManager>;
  QualityManager() = default;
};

}  // namespace kestrel::render
