#include "app/resources/SceneLoader.h"

namespace kestrel::app {

engine::EnumeratorPtr SceneLoader::Init() { return nullptr; }

}  // namespace kestrel::app
