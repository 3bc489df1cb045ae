#include "render/QualityManager.h"

namespace kestrel::render {

engine::EnumeratorPtr QualityManager::Init() { return nullptr; }

}  // namespace kestrel::render
