#pragma once
// Textures as the bytes they came as: nothing is decoded headless, so a
// texture keeps the encoded image and a name. The texture download handler
// turns a web response into one.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/WebRequest.h"

namespace kestrel::engine {

class Texture2D final : public Object {
 public:
  explicit Texture2D(std::string name, std::vector<uint8_t> bytes = {})
      : Object(std::move(name)), bytes_(std::move(bytes)) {}
  /// The encoded image as received.
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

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
