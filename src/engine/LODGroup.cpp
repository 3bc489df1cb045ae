#include "engine/LODGroup.h"

#include <algorithm>

namespace kestrel::engine {

void LODGroup::ForceLOD(int index) {
  if (index < 0) {
    forced_ = -1;
    return;
  }
  forced_ = lodCount() > 0 ? std::min(index, lodCount() - 1) : -1;
}

}  // namespace kestrel::engine
