#pragma once
// Pictures from web servers for interface images, with a disk cache under the
// engine's temporary cache folder. A request names a URL and a target
// component; the picture goes to every WebImageTarget on the target's game
// object. A URL on disk is shown from the cache at once and downloaded again
// once per run (the first download of a run marks it fresh), so the cache
// refreshes itself. At most one download and one disk read run at a time;
// requests for a URL already pending join the pending work. Downloads are
// tried 3 times (5 s each) and then dropped without notice.
//
// Cache file names are the MD5 of the URL (plus a short extension taken from
// it), so no URL can name a file outside the cache or collide with another;
// only http, https and file URLs are fetched; bodies above kMaxImageBytes are
// refused. Main thread only.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/Component.h"
#include "engine/ui/Graphic.h"

namespace kestrel::engine {
class WebRequest;
}

namespace kestrel::app {

/// Receives loaded pictures; implemented by interface components.
class WebImageTarget {
 public:
  virtual ~WebImageTarget() = default;
  virtual void OnWebImage(const std::shared_ptr<engine::Sprite>& sprite, const std::string& url) = 0;
};

/// The headless image: the size the decoder read (50 x 50 until decoded).
struct WebImageTexture {
  int width = 50, height = 50;
};

class WebImageLoader final : public Singleton<WebImageLoader> {
 public:
  static constexpr const char* kCacheSubfolder = "webimages/";
  static constexpr size_t kMaxImageBytes = 8u << 20;
  static constexpr int kAttempts = 3;
  static constexpr int kTimeoutSeconds = 5;

  void Init();
  void Reset();
  void Update();
  void Request(const std::string& url, bool forceDownload, engine::Ref<engine::Component> target);
  bool IsFresh(const std::string& url);
  bool IsOnDisk(const std::string& url);
  std::string GetCachePath(const std::string& url);
  static void ClearCache();
  const std::string& cacheFolder() const { return cacheFolder_; }

  /// The headless decoder: reads the size of a PNG; false when the bytes are no PNG.
  static bool DecodeImage(const std::vector<uint8_t>& bytes, WebImageTexture& texture);

  // Observers (diagnostics and tests).
  int downloadsStarted() const { return downloadsStarted_; }
  int diskReads() const { return diskReads_; }

 private:
  friend class Singleton<WebImageLoader>;
  WebImageLoader() = default;

  struct Req {
    std::string url, path;
    std::vector<engine::Ref<engine::Component>> targets;
    int attemptsLeft = kAttempts;
  };
  void EnqueueDownload(const std::string& url, engine::Ref<engine::Component> target);
  void EnqueueDiskRead(const std::string& url, engine::Ref<engine::Component> target);
  void StartDownload();
  void OnDownloadCompleted();
  void StartDiskRead();
  void FinishDiskRead();
  void Deliver(const Req& req, const std::vector<uint8_t>& bytes);
  void SaveToCache(const std::string& path, const std::vector<uint8_t>& bytes);

  std::string cacheFolder_;
  std::map<std::string, std::string> cachePaths_;
  std::set<std::string> fresh_, writing_;
  std::deque<Req> downloadQueue_, diskQueue_;
  std::unique_ptr<Req> currentDownload_, currentDiskRead_;
  std::shared_ptr<engine::WebRequest> currentWebRequest_;
  std::unique_ptr<std::vector<uint8_t>> diskBytes_;
  std::map<std::string, bool> pendingDownloads_, pendingDiskReads_;
  int downloadsStarted_ = 0, diskReads_ = 0;
};

}  // namespace kestrel::app
