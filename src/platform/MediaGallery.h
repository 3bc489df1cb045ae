#pragma once
// The device's photo gallery. The stand-in keeps every saved image in memory
// and answers at once, with the error text a test sets (empty for success).

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ServiceSlot.h"

namespace kestrel::platform {

class IMediaGallery {
 public:
  /// What the save's permission request gave.
  enum Permission { kDenied = 0, kGranted = 1, kShouldAsk = 2 };
  virtual ~IMediaGallery() = default;
  /// Saves the image bytes under album and file name; `done` gets an error text (empty on success).
  virtual Permission SaveImageToGallery(const std::vector<uint8_t>& bytes, const std::string& album,
                                        const std::string& fileName, std::function<void(const std::string&)> done) = 0;
  /// The album the gallery keeps the application's images in (used on Android).
  virtual std::string GetAlbumName() const = 0;
};

class MediaGalleryStandIn final : public IMediaGallery {
 public:
  struct Saved {
    std::vector<uint8_t> bytes;
    std::string album;
    std::string fileName;
  };
  Permission SaveImageToGallery(const std::vector<uint8_t>& bytes, const std::string& album,
                                const std::string& fileName, std::function<void(const std::string&)> done) override;
  std::string GetAlbumName() const override { return "Pictures"; }
  std::vector<Saved> saved() const;
  /// The error every later save reports (empty: success); denied saves store nothing.
  void SetError(std::string error);
  void SetPermission(Permission p);

 private:
  mutable std::mutex mutex_;
  std::vector<Saved> saved_;
  std::string error_;
  Permission permission_ = kGranted;
};

using MediaGallery = ServiceSlot<IMediaGallery, MediaGalleryStandIn>;

}  // namespace kestrel::platform
