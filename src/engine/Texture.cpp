#include "engine/Texture.h"

#include <string>

#include "engine/Debug.h"

namespace kestrel::engine {

void Texture2D::SetPixels(const std::vector<Color>& pixels) {
  if (pixels.size() != pixels_.size()) {
    Debug::LogError("Texture2D: " + std::to_string(pixels.size()) + " pixels for a texture of " +
                    std::to_string(pixels_.size()));
    return;
  }
  pixels_ = pixels;
}

}  // namespace kestrel::engine
