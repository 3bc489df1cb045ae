/*
 * Fetches pictures by URL, keeps them in a disk cache and hands them to the components that asked.
 * Request sorts each URL into the download queue or the disk queue, and Update finishes the
 * current job of each kind before it starts the next. Both kinds end in Deliver, and a disk read
 * of a picture not yet fresh queues a download after it. The pending maps hold a URL or path from
 * queuing until its job ends, which is how later requests find work to join.
 */
#include "app/resources/WebImageLoader.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/boot/UpdateState.h"
#include "core/Log.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/WebRequest.h"

namespace kestrel::app {

namespace fs = std::filesystem;

namespace {
bool AllowedScheme(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0 || url.rfind("file://", 0) == 0;
}

/// A short alphanumeric extension of the URL's last part, or none.
std::string Extension(const std::string& url) {
  // The query and fragment go first, so dots in them do not count: "img/a.png?v=2.0" gives ".png".
  // Cutting at '=' as well lets "get=pic.jpg" give ".jpg".
  size_t cut = url.find_first_of("?#");
  std::string path = url.substr(0, cut);
  size_t tail = path.find_last_of("/=");
  std::string name = tail == std::string::npos ? path : path.substr(tail + 1);
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return {};
  std::string ext = name.substr(dot + 1);
  // Five characters at most: "photo.backup" gets no extension, since "backup" has six.
  if (ext.empty() || ext.size() > 5) return {};
  for (char c : ext) {
    // The cast is needed because isalnum is undefined for negative char values.
    if (!std::isalnum(static_cast<unsigned char>(c))) return {};
  }
  return "." + ext;
}

// The subfolder constant ends with a slash, so the result does too; GetCachePath relies on that
// when it appends the file name directly.
std::string Folder() { return (fs::path(engine::Application::temporaryCachePath()) / WebImageLoader::kCacheSubfolder).string(); }

// Reads a big-endian number: the bytes 0, 0, 1, 0 give 256. Widening before the shift keeps a high
// first byte from overflowing a signed int.
uint32_t Be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
}  // namespace

void WebImageLoader::Init() {
  Reset();
  cacheFolder_ = Folder();
  std::error_code ec;
  fs::create_directories(cacheFolder_, ec);
}

// Forgets all queued and running work and what is fresh, but keeps the files, the folder name and
// the two counters. Pictures on disk are therefore downloaded again after their next read.
void WebImageLoader::Reset() {
  cachePaths_.clear();
  fresh_.clear();
  writing_.clear();
  downloadQueue_.clear();
  diskQueue_.clear();
  currentDownload_.reset();
  currentDiskRead_.reset();
  currentWebRequest_.reset();
  diskBytes_.reset();
  pendingDownloads_.clear();
  pendingDiskReads_.clear();
}

std::string WebImageLoader::GetCachePath(const std::string& url) {
  if (auto it = cachePaths_.find(url); it != cachePaths_.end()) return it->second;
  // Lets paths be asked for before Init has run.
  if (cacheFolder_.empty()) cacheFolder_ = Folder();
  std::string path = cacheFolder_ + UpdateUtil::Md5OfBytes(url) + Extension(url);
  cachePaths_.emplace(url, path);
  return path;
}

bool WebImageLoader::IsFresh(const std::string& url) { return fresh_.count(GetCachePath(url)) != 0; }

bool WebImageLoader::IsOnDisk(const std::string& url) {
  std::string path = GetCachePath(url);
  std::error_code ec;
  // A path still being written counts as present, and FinishDiskRead holds its job back until the
  // write is over.
  return writing_.count(path) != 0 || fs::exists(path, ec);
}

// Removes files only. The path and fresh sets stay, and a later Request downloads because it finds
// no file.
void WebImageLoader::ClearCache() {
  std::error_code ec;
  std::string folder = Folder();
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
}

void WebImageLoader::Request(const std::string& url, bool force, engine::Ref<engine::Component> target) {
  if (!AllowedScheme(url)) {
    Log::Error("web image: only http, https and file addresses are fetched");
    return;
  }
  if (!IsOnDisk(url) || force) {
    EnqueueDownload(url, target);
  } else {
    EnqueueDiskRead(url, target);
  }
}

void WebImageLoader::EnqueueDownload(const std::string& url, engine::Ref<engine::Component> target) {
  std::string path = GetCachePath(url);
  if (pendingDiskReads_.count(path)) return;
  if (pendingDownloads_.count(url)) {
    if (currentDownload_ && currentDownload_->url == url) currentDownload_->targets.push_back(target);
    for (Req& r : downloadQueue_) {
      if (r.url == url) {
        r.targets.push_back(target);
        break;
      }
    }
    return;
  }
  downloadQueue_.push_back(Req{url, path, {target}, kAttempts});
  // False means queued and StartDownload turns it to true, but the lookups test only whether the
  // entry exists.
  pendingDownloads_[url] = false;
}

void WebImageLoader::EnqueueDiskRead(const std::string& url, engine::Ref<engine::Component> target) {
  // The download will deliver a picture anyway, so the target joins it and no disk read is queued.
  if (pendingDownloads_.count(url)) {
    EnqueueDownload(url, target);
    return;
  }
  std::string path = GetCachePath(url);
  if (pendingDiskReads_.count(path)) {
    if (currentDiskRead_ && currentDiskRead_->path == path) currentDiskRead_->targets.push_back(target);
    for (Req& r : diskQueue_) {
      if (r.path == path) {
        r.targets.push_back(target);
        break;
      }
    }
    return;
  }
  diskQueue_.push_back(Req{url, path, {target}, kAttempts});
  pendingDiskReads_[path] = false;
}

void WebImageLoader::Update() {
  // Comes first so that a refresh it queues can start in this same pass. A read started below is
  // delivered in the next pass.
  FinishDiskRead();
  if (currentDownload_ && currentWebRequest_ && currentWebRequest_->isDone()) OnDownloadCompleted();
  if (!currentDownload_ && !downloadQueue_.empty()) {
    currentDownload_ = std::make_unique<Req>(std::move(downloadQueue_.front()));
    downloadQueue_.pop_front();
    StartDownload();
  }
  if (!currentDiskRead_ && !diskQueue_.empty()) {
    currentDiskRead_ = std::make_unique<Req>(std::move(diskQueue_.front()));
    diskQueue_.pop_front();
    StartDiskRead();
  }
}

// Serves the first try and the retries alike, so downloadsStarted_ counts attempts, not pictures.
void WebImageLoader::StartDownload() {
  pendingDownloads_[currentDownload_->url] = true;
  ++downloadsStarted_;
  currentWebRequest_ = engine::WebRequest::Get(currentDownload_->url);
  currentWebRequest_->SetTimeout(kTimeoutSeconds);
  currentWebRequest_->SetRedirectLimit(3);
  currentWebRequest_->SendWebRequest();
}

void WebImageLoader::OnDownloadCompleted() {
  // Moved out because a retry below puts a new request in currentWebRequest_.
  auto request = std::move(currentWebRequest_);
  Req& req = *currentDownload_;
  bool ok = request->isDone() && !request->isNetworkError() && !request->isHttpError() && request->error().empty();
  if (ok) {
    try {
      const std::vector<uint8_t>& bytes = request->downloadHandler()->data();
      if (bytes.size() > kMaxImageBytes) throw std::runtime_error("the image is too large");
      // Delivered before saving, so a disk that cannot be written does not keep the picture from
      // being shown.
      Deliver(req, bytes);
      SaveToCache(req.path, bytes);
    } catch (const std::exception& e) {
      Log::Error(std::string("web image: ") + e.what());
      ok = false;
    }
  }
  request->Dispose();
  pendingDownloads_.erase(req.url);
  --req.attemptsLeft;
  // With three attempts the count goes 3 to 2 and 2 to 1, each followed by a retry, then 1 to 0,
  // which drops the job. An oversized body counts as a failed attempt too.
  if (!ok && req.attemptsLeft >= 1) {
    StartDownload();
    return;
  }
  currentDownload_.reset();
}

// Makes one sprite and shares it among the targets. Targets that are gone or have no game object
// are skipped, and on each object the first receiver found gets the picture.
void WebImageLoader::Deliver(const Req& req, const std::vector<uint8_t>& bytes) {
  WebImageTexture texture;
  DecodeImage(bytes, texture);  // like the engine's decoder, a failure keeps the blank texture
  auto sprite = std::make_shared<engine::Sprite>(req.url, engine::Rect{0, 0, float(texture.width), float(texture.height)});
  for (const auto& target : req.targets) {
    if (!target) continue;
    auto object = target->gameObject();
    if (!object) continue;
    for (const auto& c : object->GetAllComponents()) {
      if (auto* receiver = dynamic_cast<WebImageTarget*>(c.get())) {
        receiver->OnWebImage(sprite, req.url);
        break;
      }
    }
  }
}

void WebImageLoader::SaveToCache(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (writing_.count(path)) return;
  writing_.insert(path);
  try {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::string temp = path + ".part";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      if (!out) throw std::runtime_error("cannot write " + path);
    }
    // The bytes go to a ".part" file that takes the final name only after the write, so a broken
    // write does not leave half a picture under the cache name. The inner block closes the stream
    // before the rename.
    fs::rename(temp, path);
  } catch (const std::exception& e) {
    Log::Error(std::string("web image: ") + e.what());
  }
  writing_.erase(path);
  fresh_.insert(path);
}

void WebImageLoader::StartDiskRead() {
  pendingDiskReads_[currentDiskRead_->path] = true;
  ++diskReads_;
  std::ifstream in(currentDiskRead_->path, std::ios::binary);
  if (!in) {
    // diskBytes_ stays null here; FinishDiskRead then delivers nothing but can still queue the
    // download.
    Log::Error("web image: cannot read the cached file");
    return;
  }
  diskBytes_ = std::make_unique<std::vector<uint8_t>>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WebImageLoader::FinishDiskRead() {
  if (!currentDiskRead_ || writing_.count(currentDiskRead_->path)) return;
  std::unique_ptr<Req> req = std::move(currentDiskRead_);
  if (diskBytes_) Deliver(*req, *diskBytes_);
  diskBytes_.reset();
  // Must come before the calls below, because EnqueueDownload returns at once while a disk read of
  // the path is pending.
  pendingDiskReads_.erase(req->path);
  // The first read of a picture in a run therefore reaches its targets twice, from disk and then
  // from the web.
  if (!IsFresh(req->url)) {
    for (const auto& t : req->targets) EnqueueDownload(req->url, t);
  }
}

bool WebImageLoader::DecodeImage(const std::vector<uint8_t>& bytes, WebImageTexture& texture) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // 24 bytes cover the signature (8), the chunk length (4), the chunk type (4), the width (4) and
  // the height (4).
  if (bytes.size() < 24 || !std::equal(kSignature, kSignature + 8, bytes.begin())) return false;
  if (std::string(bytes.begin() + 12, bytes.begin() + 16) != "IHDR") return false;
  uint32_t w = Be32(&bytes[16]), h = Be32(&bytes[20]);
  // Sides from 1 to 8192 are accepted. The texture is written only after every check, so a refusal
  // leaves it as it was.
  if (w == 0 || h == 0 || w > 8192 || h > 8192) return false;
  texture.width = static_cast<int>(w);
  texture.height = static_cast<int>(h);
  return true;
}

}  // namespace kestrel::app
