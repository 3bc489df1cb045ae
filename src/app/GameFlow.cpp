#include "app/GameFlow.h"

namespace kestrel::app {

engine::EnumeratorPtr GameFlow::Init() { return nullptr; }

}  // namespace kestrel::app
