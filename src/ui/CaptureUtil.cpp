/*
 * Turns an element's corners into a screen rectangle, reads it in a coroutine and hands the PNG
 * bytes to a callback that writes a file or passes them to the gallery. Both save methods go
 * through Capture, so they return before the bytes exist and their lambdas own copies of what they
 * need. A file path is checked against the persistent folder before the disk is touched. Apart
 * from this, one function picks a parameter out of a URL.
 */
#include "ui/CaptureUtil.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "core/Log.h"
#include "engine/Application.h"
#include "engine/Texture.h"
#include "platform/MediaGallery.h"
#include "render/CoroutineRunner.h"

namespace kestrel::ui {

namespace {
std::string& Shared() {
  static std::string text = "kestrel";
  return text;
}

// An absolute URL: a scheme (a letter, then letters, digits, "+", "-", "."), ":", something
// after it, and no blanks or control characters anywhere.
bool IsAbsoluteUrl(const std::string& url) {
  const size_t colon = url.find(':');
  // Rejects a missing colon, an empty scheme and a colon at the very end: "http:" has its colon at
  // 4 and size 5, so 4 + 1 >= 5 refuses it.
  if (colon == std::string::npos || colon == 0 || colon + 1 >= url.size()) return false;
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  for (size_t i = 1; i < colon; ++i) {
    // The cast is needed because isalnum is undefined for negative values, which a plain char
    // above 0x7f can have.
    const unsigned char c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
        c == '{' || c == '|' || c == '}')
      return false;
  }
  return true;
}

// Keeps empty pieces and returns at least one: "a=" split at '=' gives "a" and "", and an empty
// text gives one empty string. Callers can therefore read parts[0] without a test.
std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(at, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}
}  // namespace

const std::string& CaptureUtil::SharedText() { return Shared(); }
void CaptureUtil::SetSharedText(std::string text) { Shared() = std::move(text); }

std::optional<std::string> CaptureUtil::GetUrlParameter(const std::string& url, const std::string& name) {
  if (!IsAbsoluteUrl(url)) return std::nullopt;
  const size_t q = url.find('?');
  if (q == std::string::npos) return std::nullopt;
  const size_t hash = url.find('#', q);
  // The fragment is cut off so that it does not join the last value: "a:b?x=1#top" leaves "?x=1".
  const std::string query = url.substr(q, hash == std::string::npos ? std::string::npos : hash - q);
  for (std::string piece : Split(query, '&')) {
    // The query keeps its question mark, which must not join the first name.
    std::erase(piece, '?');
    const std::vector<std::string> parts = Split(piece, '=');
    // The first piece with the name decides: "?id=7&id=8" gives "7", and a bare "id" in front
    // gives none even when a later piece has a value. The value is returned as written, without
    // percent-decoding.
    if (parts[0] != name) continue;
    if (parts.size() < 2) return std::nullopt;
    return parts[1];
  }
  return std::nullopt;
}

// The parameters are taken by value because the coroutine outlives the call that creates it;
// references could dangle after the wait.
engine::Routine CaptureUtil::CaptureRect(engine::Rect rect, BytesCallback callback) {
  co_yield std::make_shared<engine::WaitForEndOfFrame>();
  const int w = static_cast<int>(rect.width), h = static_cast<int>(rect.height);
  engine::Texture2D texture("capture", w, h, engine::TextureFormat::kRGBA32);
  texture.mipChain = true;
  texture.linear = false;
  texture.ReadPixels(rect.x, rect.y, rect.width, rect.height, 0, 0, false);
  texture.Apply(true, false);
  std::vector<uint8_t> png = texture.EncodeToPNG();
  // The texture goes with this frame (it lives only inside the step).
  if (callback) callback(png);
}

engine::CoroutinePtr CaptureUtil::Capture(engine::Behaviour& host, const engine::Ref<engine::RectTransform>& target,
                                          BytesCallback callback) {
  engine::Vector3 corners[4];
  target->GetWorldCorners(corners);  // a missing target raises
  // The size is corner 2 minus corner 0, cut to whole pixels: x from 10.5 to 110.2 is 99.7 and
  // gives a width of 99. The rectangle is fixed here, before the wait, so an element that moves
  // later in the frame does not take it along.
  const engine::Rect rect(corners[0].x, corners[0].y, static_cast<float>(static_cast<int>(corners[2].x - corners[0].x)),
                          static_cast<float>(static_cast<int>(corners[2].y - corners[0].y)));
  return host.StartCoroutine(CaptureRect(rect, std::move(callback)));
}

std::string CaptureUtil::DefaultPath() {
  return (std::filesystem::path(engine::Application::persistentDataPath()) / kDefaultFileName).string();
}

std::optional<std::string> CaptureUtil::InsideGameFiles(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path root = fs::path(engine::Application::persistentDataPath()).lexically_normal();
  // A trailing separator leaves an empty last component that would spoil the comparison below, so
  // "/data/" is compared as "/data".
  if (root.filename().empty()) root = root.parent_path();
  fs::path full(path);
  if (!full.is_absolute()) full = root / full;
  // Resolves ".." before the comparison: under "/data/game", "../x" becomes "/data/x" and is
  // refused, while "a/../b.png" becomes "/data/game/b.png" and passes.
  full = full.lexically_normal();
  // Whole components are compared, not characters, so "/data/game2/x" does not count as inside
  // "/data/game". When the path is the folder itself both ranges end together, and a path ending
  // in a separator has no file name; both give none.
  auto [r, f] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
  if (r != root.end() || f == full.end() || full.filename().empty()) return std::nullopt;
  return full.string();
}

engine::CoroutinePtr CaptureUtil::SaveToFile(const engine::Ref<engine::RectTransform>& target,
                                             std::function<void(const std::string&)> done, const std::string& path) {
  // Scripts name the file: it stays inside the game's own files, and nothing outside is replaced.
  const std::optional<std::string> inside = path.empty() ? std::optional<std::string>(DefaultPath()) : InsideGameFiles(path);
  if (!inside) {
    Log::Error(std::string(kWriteErrorPrefix) + "the path is outside the game's files: " + path);
    return nullptr;
  }
  const std::string file = *inside;
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(file).parent_path();
  // The error_code overloads report failure without throwing. A folder that could not be created
  // shows up later as a failed write in the callback.
  if (!parent.empty() && !std::filesystem::exists(parent, ec)) std::filesystem::create_directories(parent, ec);
  std::filesystem::remove(file, ec);
  return Capture(*render::CoroutineRunner::GetInstance(), target,
                 [file, done = std::move(done)](const std::vector<uint8_t>& bytes) {
                   try {
                     std::ofstream out(file, std::ios::binary | std::ios::trunc);
                     out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
                     out.close();
                     // One test after close covers opening, writing and the final flush, since a
                     // stream keeps its failure state and does not throw by default.
                     if (!out) throw std::runtime_error("cannot write " + file);
                     if (done) done(file);
                   } catch (const std::exception& e) {
                     Log::Error(std::string(kWriteErrorPrefix) + e.what());
                   }
                 });
}

void CaptureUtil::SaveToGallery(const engine::Ref<engine::RectTransform>& target, const std::string& fileName,
                                std::function<void()> captured, std::function<void(bool)> result) {
  Capture(*render::CoroutineRunner::GetInstance(), target,
          [fileName, captured = std::move(captured), result = std::move(result)](const std::vector<uint8_t>& bytes) {
            // Runs before the save is attempted, so it says that the capture is ready, not that
            // the gallery has it.
            if (captured) captured();
            const std::string album = engine::Application::platformCode() == kAndroidPlatform
                                          ? platform::MediaGallery::Get().GetAlbumName()
                                          : std::string(kAlbumName);
            SaveImageToGallery(bytes, album, fileName, result);
          });
}

int CaptureUtil::SaveImageToGallery(const std::vector<uint8_t>& bytes, const std::string& album,
                                    const std::string& fileName, std::function<void(bool)> result) {
  return platform::MediaGallery::Get().SaveImageToGallery(
      bytes, album, fileName, [result = std::move(result)](const std::string& error) {
        // An empty error text counts as success; the text itself is not passed on.
        if (result) result(error.empty());
      });
}

}  // namespace kestrel::ui
