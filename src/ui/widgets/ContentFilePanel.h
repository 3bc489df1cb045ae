#pragma once
// Fills two display slots from files the update flow placed in the content
// folder: each slot shows a text file or an image (fetched by web request
// from a file address), as a small YAML file in the same folder says, so the
// content changes with each content update. Paths from that file stay inside
// the content folder: one that leaves it is refused with an error line.

#include <functional>
#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Coroutine.h"
#include "engine/Texture.h"
#include "engine/ui/Graphic.h"

namespace kestrel::ui {

/// What the YAML file says: mode 0 text, 1 image, anything else leaves the slot.
struct ContentPanelConfig {
  int ModeA = -1;
  int ModeB = -1;
  std::string TextFileA;
  std::string ImageFileA;
  std::string TextFileB;
  std::string ImageFileB;
  template <class A>
  void Fields(A& a) {
    a("modeA", ModeA);
    a("modeB", ModeB);
    a("textA", TextFileA);
    a("imageA", ImageFileA);
    a("textB", TextFileB);
    a("imageB", ImageFileB);
  }
};

class ContentFilePanel : public engine::Behaviour {
 public:
  static constexpr const char* kDefaultConfigFile = "content_panel.yaml";
  /// Written for the path separator in relative paths.
  static constexpr const char* kForeignSeparator = "\\";
  static constexpr const char* kErrorSeparator = " | ";

  engine::Ref<engine::Text> textA, textB;
  engine::Ref<engine::RawImage> imageA, imageB;
  std::string configFileName = kDefaultConfigFile;

  /// Where the content folder is (the application installs it); empty without one.
  static void SetContentFolderSource(std::function<std::string()> source);
  static std::string ContentFolder();
  /// The full path of a relative one, or empty (with an error line) when it
  /// would leave the content folder.
  static std::string ResolvePath(const std::string& relative);

  void Refresh();
  /// Shows the file's text in the component; a missing file leaves it.
  static void LoadText(const engine::Ref<engine::Text>& text, const std::string& relative);
  void LoadImageA(const std::string& relative);
  void LoadImageB(const std::string& relative);
  static void HideGraphic(const engine::Ref<engine::Graphic>& g);
  static void ShowGraphic(const engine::Ref<engine::Graphic>& g);
  /// Fetches a text from any address and hands it to the callback (not on failure).
  static engine::Routine DownloadText(std::string url, std::function<void(const std::string&)> done);

  std::unique_ptr<engine::Component> Clone() const override {
    auto copy = std::make_unique<ContentFilePanel>();
    copy->textA = textA;
    copy->textB = textB;
    copy->imageA = imageA;
    copy->imageB = imageB;
    copy->configFileName = configFileName;
    return copy;
  }

 protected:
  void Start() override { Refresh(); }

 private:
  void LoadImage(int slot, const std::string& relative);
  engine::Routine LoadImageInto(int slot, std::string relative);
  /// The downloaded textures the slots show.
  std::shared_ptr<engine::Texture2D> textures_[2];
};

}  // namespace kestrel::ui
