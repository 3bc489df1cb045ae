#pragma once
// Textures as the bytes they came as: nothing is decoded headless, so a
// texture keeps the encoded image and a name. The texture download handler
// turns a web response into one.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/WebRequest.h"

namespace kestrel::engine {

enum class TextureFormat { kRGBA32 = 0, kARGB32 = 1, kRGBAHalf = 2 };

class Texture2D final : public Object {
 public:
  explicit Texture2D(std::string name, std::vector<uint8_t> bytes = {})
      : Object(std::move(name)), bytes_(std::move(bytes)) {}
  /// A texture of colours (all transparent black).
  Texture2D(std::string name, int width, int height, TextureFormat format)
      : Object(std::move(name)), width_(width > 0 ? width : 1), height_(height > 0 ? height : 1), format_(format),
        pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), Color(0, 0, 0, 0)) {}
  /// The encoded image as received.
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  /// Row by row from the bottom; a list of another length than width × height is refused (logged).
  void SetPixels(const std::vector<Color>& pixels);
  const std::vector<Color>& GetPixels() const { return pixels_; }
  /// Uploads the pixels (counted; nothing is sent anywhere); a texture made no longer
  /// readable keeps its pixels but refuses reads and writes from then on (logged).
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false) {
    (void)updateMipmaps, ++applies_;
    if (makeNoLongerReadable) readable_ = false;
  }
  int applyCount() const { return applies_; }
  bool isReadable() const { return readable_; }
  bool mipChain = false;
  bool linear = false;
  /// Copies the rectangle (pixels, origin bottom left) of the screen buffer to (destX, destY);
  /// what lies outside the screen reads as transparent black, what lies outside the texture is cut.
  void ReadPixels(float x, float y, float width, float height, int destX, int destY, bool recalculateMipMaps = true);
  /// The pixels as an 8-bit RGBA PNG file (top row first, as PNG wants); empty when encoding fails.
  std::vector<uint8_t> EncodeToPNG() const;

 private:
  std::vector<uint8_t> bytes_;
  int width_ = 0, height_ = 0;
  TextureFormat format_ = TextureFormat::kRGBA32;
  std::vector<Color> pixels_;
  int applies_ = 0;
  bool readable_ = true;
};

/// The screen's pixels as the last frame left them: headless nothing draws, so a test or the
/// host fills them. Row by row from the bottom; a screen-sized transparent black buffer at start.
class ScreenBuffer {
 public:
  /// Replaces the buffer (width × height colours; another length is refused, logged).
  static void Set(int width, int height, std::vector<Color> pixels);
  static int width();
  static int height();
  /// The pixel, transparent black outside the buffer.
  static Color Get(int x, int y);
  static void Clear();
};

/// A PNG file's pixels (bottom row first) and size; false when the bytes are no PNG.
bool DecodePNG(const std::vector<uint8_t>& png, int& width, int& height, std::vector<Color>& pixels);

/// Keeps the body in memory and makes a texture of it once the transfer has
/// succeeded; the handler owns the texture.
class DownloadHandlerTexture final : public DownloadHandler {
 public:
  const std::vector<uint8_t>& data() const override { return data_; }
  void Begin() override { data_.clear(); }
  bool Receive(const uint8_t* bytes, size_t size) override {
    data_.insert(data_.end(), bytes, bytes + size);
    return true;
  }
  void Finish(bool ok) override {
    if (ok) texture_ = std::make_shared<Texture2D>("downloaded", data_);
  }
  /// Null before a successful transfer.
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }

 private:
  std::vector<uint8_t> data_;
  std::shared_ptr<Texture2D> texture_;
};

}  // namespace kestrel::engine
