#include "app/resources/ResourceManager.h"

namespace kestrel::app {

engine::EnumeratorPtr ResourceManager::Init() { return nullptr; }

}  // namespace kestrel::app
