/*
 * Reads a small YAML file and fills slots A and B by their modes. Text is read from disk at once,
 * while images load in a coroutine through a web request and appear when it completes. File names
 * from the configuration pass through ResolvePath, whose empty result means there is nothing to
 * load. DownloadText stands apart: it takes an address directly and does not use the content
 * folder.
 */
#include "ui/widgets/ContentFilePanel.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Log.h"
#include "core/YamlUtil.h"
#include "engine/WebRequest.h"
#include "ui/LanguageManager.h"

namespace kestrel::ui {

namespace {

// Holds no function until one is installed. ContentFolder then gives an empty string, ResolvePath
// gives an empty path, and Refresh leaves both slots as they are.
std::function<std::string()>& FolderSource() {
  static std::function<std::string()> source;
  return source;
}

// The error_code overload reports a failed file check without throwing. An empty path, a directory
// or a missing file gives nullopt, while an empty regular file gives an empty string, so callers
// can tell the two apart.
std::optional<std::string> ReadFile(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

void SetAlpha(const engine::Ref<engine::Graphic>& g, float alpha) {
  if (!g) return;
  engine::Color c = g->color();
  c.a = alpha;
  g->SetColor(c);
}

}  // namespace

void ContentFilePanel::SetContentFolderSource(std::function<std::string()> source) {
  FolderSource() = std::move(source);
}

std::string ContentFilePanel::ContentFolder() { return FolderSource() ? FolderSource()() : std::string(); }

std::string ContentFilePanel::ResolvePath(const std::string& relative) {
  std::string folder = ContentFolder();
  if (folder.empty() || relative.empty()) return {};
  std::string cleaned = relative;
  // Each search resumes where the last replacement was made, so several separators are handled in
  // one pass: img\a\b.png becomes img/a/b.png.
  for (size_t at = cleaned.find(kForeignSeparator); at != std::string::npos; at = cleaned.find(kForeignSeparator, at))
    cleaned.replace(at, std::string_view(kForeignSeparator).size(), "/");
  std::filesystem::path rel(cleaned);
  // Joining a rooted path onto the folder could replace the folder, so roots are refused first.
  // Parts are compared whole: "a..b" passes, but "a/../b" is refused although it would end inside
  // the folder.
  bool leaves = rel.is_absolute() || rel.has_root_name() || rel.has_root_directory();
  for (const auto& part : rel) leaves = leaves || part == "..";
  if (leaves) {
    Log::Error("content panel: a path outside the content folder is refused: " + relative);
    return {};
  }
  return (std::filesystem::path(folder) / rel).string();
}

void ContentFilePanel::Refresh() {
  std::string path = ResolvePath(configFileName);
  std::optional<std::string> text = ReadFile(path);
  if (!text) return;
  std::optional<ContentPanelConfig> config = YamlUtil::Deserialize<ContentPanelConfig>(*text);
  if (!config) return;
  if (config->ModeA == 1) {
    LoadImageA(config->ImageFileA);
  } else if (config->ModeA == 0) {
    LoadText(textA, config->TextFileA);
  }
  if (config->ModeB == 1) {
    LoadImageB(config->ImageFileB);
  } else if (config->ModeB == 0) {
    LoadText(textB, config->TextFileB);
  }
}

// A refused path resolves to empty, which ReadFile turns into nullopt, so the component keeps its
// present text.
void ContentFilePanel::LoadText(const engine::Ref<engine::Text>& text, const std::string& relative) {
  if (!text || relative.empty()) return;
  if (std::optional<std::string> content = ReadFile(ResolvePath(relative))) text->SetText(*content);
}

void ContentFilePanel::LoadImageA(const std::string& relative) { LoadImage(0, relative); }
void ContentFilePanel::LoadImageB(const std::string& relative) { LoadImage(1, relative); }

void ContentFilePanel::LoadImage(int slot, const std::string& relative) {
  engine::Ref<engine::RawImage> image = slot == 0 ? imageA : imageB;
  if (!image || relative.empty()) return;
  // Hidden before the load starts and shown only after success, so a failed load leaves the slot
  // transparent.
  HideGraphic(image);
  StartCoroutine(LoadImageInto(slot, relative));
}

// The path is taken by value because the coroutine outlives its caller: Refresh passes a string
// from a local configuration.
engine::Routine ContentFilePanel::LoadImageInto(int slot, std::string relative) {
  const std::string path = ResolvePath(relative);
  if (path.empty()) co_return;
  auto request = std::make_shared<engine::WebRequest>(LanguageManager::ToAddress(path), "GET");
  auto handler = std::make_shared<engine::DownloadHandlerTexture>();
  request->SetDownloadHandler(handler);
  co_yield request->SendWebRequest();
  // The image is looked up after the wait, so one assigned to the slot during the download is the
  // one that gets the texture.
  engine::Ref<engine::RawImage> image = slot == 0 ? imageA : imageB;
  if (request->isNetworkError() || request->isHttpError() || !handler->texture()) {
    Log::Error(request->error() + kErrorSeparator + path);
    co_return;
  }
  if (!image) co_return;
  textures_[slot] = handler->texture();
  image->texture = engine::Ref<engine::Object>(textures_[slot].get());
  ShowGraphic(image);
}

void ContentFilePanel::HideGraphic(const engine::Ref<engine::Graphic>& g) { SetAlpha(g, 0); }

void ContentFilePanel::ShowGraphic(const engine::Ref<engine::Graphic>& g) { SetAlpha(g, 1); }

// On success without a download handler, the callback still runs, with an empty string.
engine::Routine ContentFilePanel::DownloadText(std::string url, std::function<void(const std::string&)> done) {
  std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(LanguageManager::ToAddress(url));
  co_yield request->SendWebRequest();
  if (request->isNetworkError() || request->isHttpError()) {
    Log::Error(request->error() + kErrorSeparator + url);
    co_return;
  }
  if (done) done(request->downloadHandler() ? request->downloadHandler()->text() : std::string());
}

}  // namespace kestrel::ui
