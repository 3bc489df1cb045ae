#include "app/resources/BundleCache.h"

namespace kestrel::app {

engine::EnumeratorPtr BundleCache::Init() { return nullptr; }

}  // namespace kestrel::app
