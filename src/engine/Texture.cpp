/*
 * Moves colours between textures, one process-wide screen buffer and PNG bytes. Buffers here are
 * row by row from the bottom, while PNG stores the top row first, so EncodeToPNG and DecodePNG
 * each flip the rows. Both reach memory through small libpng callbacks, and a libpng error jumps
 * back to their setjmp branch, which frees the libpng structs and reports failure by an empty
 * result or false.
 */
#include "engine/Texture.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/Debug.h"

namespace kestrel::engine {

namespace {
struct Screen {
  int width = 0;
  int height = 0;
  std::vector<Color> pixels;
};
Screen& TheScreen() {
  static Screen screen;
  return screen;
}

// Clamps first, so colours beyond 0 to 1 saturate instead of wrapping; 0.5 becomes 127.5 and
// rounds to 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Read position in a borrowed byte vector, which must outlive the decoding.
struct ReadSource {
  const std::vector<uint8_t>* bytes;
  size_t offset;
};
void ReadFromVector(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<ReadSource*>(png_get_io_ptr(png));
  // png_error does not return, so the copy below never reads past the end of the bytes.
  if (source->offset + length > source->bytes->size()) png_error(png, "truncated");
  std::memcpy(data, source->bytes->data() + source->offset, length);
  source->offset += length;
}
}  // namespace

void ScreenBuffer::Set(int width, int height, std::vector<Color> pixels) {
  // The product is taken in size_t, so large sizes do not overflow int. A refused call leaves the
  // previous buffer in place.
  if (width < 0 || height < 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    Debug::LogError("ScreenBuffer: " + std::to_string(pixels.size()) + " pixels for a screen of " +
                    std::to_string(width) + " x " + std::to_string(height));
    return;
  }
  TheScreen() = {width, height, std::move(pixels)};
}

int ScreenBuffer::width() { return TheScreen().width; }
int ScreenBuffer::height() { return TheScreen().height; }

Color ScreenBuffer::Get(int x, int y) {
  const Screen& s = TheScreen();
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return Color(0, 0, 0, 0);
  // Row-major from the bottom: in a buffer 4 wide, (1, 2) is index 2 * 4 + 1 = 9.
  return s.pixels[static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x)];
}

// Leaves a buffer of 0 x 0, for which Get returns transparent black at any position.
void ScreenBuffer::Clear() { TheScreen() = {}; }

void Texture2D::ReadPixels(float x, float y, float width, float height, int destX, int destY,
                           bool recalculateMipMaps) {
  (void)recalculateMipMaps;
  if (!readable_) {
    Debug::LogError("Texture2D: '" + name() + "' is not readable");
    return;
  }
  // Fractions are cut toward zero: 2.9 starts at pixel 2.
  const int sx = static_cast<int>(x), sy = static_cast<int>(y);
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  for (int row = 0; row < h; ++row) {
    const int ty = destY + row;
    if (ty < 0 || ty >= height_) continue;
    for (int col = 0; col < w; ++col) {
      const int tx = destX + col;
      // Skipped columns still count on the source side: with destX -1, column 0 is dropped and
      // column 1, read from sx + 1, lands at 0.
      if (tx < 0 || tx >= width_) continue;
      pixels_[static_cast<size_t>(ty) * static_cast<size_t>(width_) + static_cast<size_t>(tx)] =
          ScreenBuffer::Get(sx + col, sy + row);
    }
  }
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
  std::vector<uint8_t> out;
  // A texture built from encoded bytes alone has no pixels, so it gives an empty result here.
  if (width_ <= 0 || height_ <= 0 || pixels_.empty()) return out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A null info covers the failure of either create call.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return out;
  }
  // Built before setjmp, so a jump back does not skip its destructor.
  std::vector<uint8_t> row(static_cast<size_t>(width_) * 4);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    // Drops whatever was already written to out, so a caller never gets half a file.
    return {};
  }
  png_set_write_fn(png, &out, WriteToVector, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = height_ - 1; y >= 0; --y) {
    for (int x = 0; x < width_; ++x) {
      const Color& c = pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
      uint8_t* p = &row[static_cast<size_t>(x) * 4];
      p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b), p[3] = ToByte(c.a);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool DecodePNG(const std::vector<uint8_t>& bytes, int& width, int& height, std::vector<Color>& pixels) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // The signature check above consumed nothing, so libpng reads from offset 0, signature included.
  ReadSource source{&bytes, 0};
  std::vector<uint8_t> image;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, ReadFromVector);
  png_read_info(png, info);
  // These settings bring palette, grey, 16-bit and alpha-less images to one layout, 8-bit RGBA,
  // with 0xff where the file has no alpha.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  // Must follow the settings above: only then does the row size checked below describe the
  // converted rows.
  png_read_update_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  // The limit holds the image to 16384 * 16384 * 4 bytes, 1 GiB, and the row size check confirms
  // the four bytes per pixel that the code below relies on.
  if (w == 0 || h == 0 || w > 16384 || h > 16384 || png_get_rowbytes(png, info) != w * 4) png_error(png, "size");
  image.resize(static_cast<size_t>(w) * h * 4);
  std::vector<png_bytep> rows(h);
  // The row pointers point into image, which must not be resized from here on.
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = image.data() + static_cast<size_t>(y) * w * 4;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  // The outputs are first touched here, so a failed decode leaves the caller's values unchanged.
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  pixels.assign(static_cast<size_t>(w) * h, Color());
  for (png_uint_32 y = 0; y < h; ++y) {
    // Flips the rows: with h = 3, output row 0 reads file row 2.
    const uint8_t* r = rows[h - 1 - y];
    for (png_uint_32 x = 0; x < w; ++x) {
      const uint8_t* p = r + static_cast<size_t>(x) * 4;
      pixels[static_cast<size_t>(y) * w + x] = Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
    }
  }
  return true;
}

void Texture2D::SetPixels(const std::vector<Color>& pixels) {
  if (!readable_) {
    Debug::LogError("Texture2D: '" + name() + "' is not readable");
    return;
  }
  // Compares with the present pixel count, so the texture's size never changes here; a refused
  // list leaves the pixels as they were.
  if (pixels.size() != pixels_.size()) {
    Debug::LogError("Texture2D: " + std::to_string(pixels.size()) + " pixels for a texture of " +
                    std::to_string(pixels_.size()));
    return;
  }
  pixels_ = pixels;
}

}  // namespace kestrel::engine
