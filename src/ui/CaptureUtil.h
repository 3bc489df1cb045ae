#pragma once
// Screen capture for the scripts: an interface element's on-screen area as
// PNG bytes (at the end of the frame), written to a file or saved to the
// photo gallery, and one named parameter of a URL's query. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Coroutine.h"
#include "engine/Geometry.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::ui {

class CaptureUtil {
 public:
  using BytesCallback = std::function<void(const std::vector<uint8_t>&)>;
  static constexpr const char* kDefaultFileName = "capture.png";
  static constexpr const char* kAlbumName = "Kestrel";
  static constexpr const char* kWriteErrorPrefix = "CaptureUtil: the capture was not saved: ";
  static constexpr int kAndroidPlatform = 11;

  /// The value of the query parameter; none for no such parameter, a piece without "=",
  /// no query, or text that is no absolute URL.
  static std::optional<std::string> GetUrlParameter(const std::string& url, const std::string& name);
  /// Waits for the end of the frame, reads the screen's rectangle (pixels, origin bottom
  /// left, size truncated) into a texture and hands its PNG bytes to the callback. Not started.
  static engine::Routine CaptureRect(engine::Rect rect, BytesCallback callback);
  /// The element's screen rectangle (its corners' x and y, on an overlay canvas) captured on the host.
  static engine::CoroutinePtr Capture(engine::Behaviour& host, const engine::Ref<engine::RectTransform>& target,
                                      BytesCallback callback);
  /// Captures to the path (empty: the default file in the persistent folder), replacing a file
  /// there; `done` gets the path once written. A failed write is logged and `done` not called.
  static engine::CoroutinePtr SaveToFile(const engine::Ref<engine::RectTransform>& target,
                                         std::function<void(const std::string&)> done, const std::string& path = {});
  static std::string DefaultPath();
  /// The path, relative to the persistent folder or absolute inside it, made plain; none for a path that
  /// leaves that folder or names the folder itself.
  static std::optional<std::string> InsideGameFiles(const std::string& path);
  /// Captures and saves to the gallery's album; `captured` runs once the bytes exist.
  static void SaveToGallery(const engine::Ref<engine::RectTransform>& target, const std::string& fileName,
                            std::function<void()> captured, std::function<void(bool)> result);
  /// The gallery's permission result; `result` gets true when it reported no error.
  static int SaveImageToGallery(const std::vector<uint8_t>& bytes, const std::string& album,
                                const std::string& fileName, std::function<void(bool)> result);
  static void EmptyHook() {}
  static const std::string& SharedText();
  static void SetSharedText(std::string text);
};

}  // namespace kestrel::ui
