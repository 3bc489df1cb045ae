/*
 * A save takes its outcome from the permission and error set beforehand, and stores the image only
 * when both allow it. The callback runs before the save returns, outside the lock, so it may call
 * back into the gallery.
 */
#include "platform/MediaGallery.h"

namespace kestrel::platform {

IMediaGallery::Permission MediaGalleryStandIn::SaveImageToGallery(const std::vector<uint8_t>& bytes,
                                                                  const std::string& album, const std::string& fileName,
                                                                  std::function<void(const std::string&)> done) {
  std::string error;
  Permission permission;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    permission = permission_;
    // Anything but kGranted, kShouldAsk included, reports "permission denied" and hides the error
    // set by SetError.
    error = permission == kGranted ? error_ : std::string("permission denied");
    if (error.empty()) saved_.push_back({bytes, album, fileName});
  }
  if (done) done(error);
  return permission;
}

std::vector<MediaGalleryStandIn::Saved> MediaGalleryStandIn::saved() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return saved_;
}

void MediaGalleryStandIn::SetError(std::string error) {
  std::lock_guard<std::mutex> lock(mutex_);
  error_ = std::move(error);
}

void MediaGalleryStandIn::SetPermission(Permission p) {
  std::lock_guard<std::mutex> lock(mutex_);
  permission_ = p;
}

}  // namespace kestrel::platform
