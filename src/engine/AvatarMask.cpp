/*
 * Keeps transform paths with an on/off flag in the order they were added. Lookups compare whole
 * paths, so a parent's flag does not reach its children.
 */
#include "engine/AvatarMask.h"

namespace kestrel::engine {

void AvatarMask::AddTransformPath(std::string path, bool active) {
  // Switching a listed path in place keeps paths unique and leaves the indices of the others
  // unchanged.
  for (auto& [listed, on] : transforms_) {
    if (listed == path) {
      on = active;
      return;
    }
  }
  transforms_.emplace_back(std::move(path), active);
}

std::string AvatarMask::GetTransformPath(int index) const {
  return index >= 0 && index < transformCount() ? transforms_[static_cast<size_t>(index)].first : std::string();
}

bool AvatarMask::GetTransformActive(int index) const {
  return index >= 0 && index < transformCount() && transforms_[static_cast<size_t>(index)].second;
}

void AvatarMask::SetTransformActive(int index, bool active) {
  if (index >= 0 && index < transformCount()) transforms_[static_cast<size_t>(index)].second = active;
}

bool AvatarMask::IsActive(std::string_view path) const {
  for (const auto& [listed, on] : transforms_)
    if (listed == path) return on;
  return false;
}

}  // namespace kestrel::engine
