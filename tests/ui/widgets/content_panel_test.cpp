// The content panel over files in a temp folder, with image requests to
// file addresses completing over real frames.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/Texture.h"
#include "engine/WebRequest.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "ui/widgets/ContentFilePanel.h"
#include "../UiTestBase.h"

namespace kestrel::ui {
namespace {

using engine::Ref;

// Builds a panel with two text and two image slots over a fresh temp folder. The scene texts are
// known values, so a slot that was left alone can be recognised.
class ContentPanelTest : public testing::UiTestBase {
 protected:
  ContentPanelTest() {
    // The source is static and captures this fixture, so the destructor has to clear it before the
    // temp folder goes away.
    ContentFilePanel::SetContentFolderSource([this] { return dir.path().string(); });
    go = Child("Panel");
    panel = go->AddComponent<ContentFilePanel>();
    panel->textA = Child("TextA", go)->AddComponent<engine::Text>();
    panel->textB = Child("TextB", go)->AddComponent<engine::Text>();
    panel->imageA = Child("ImageA", go)->AddComponent<engine::RawImage>();
    panel->imageB = Child("ImageB", go)->AddComponent<engine::RawImage>();
    panel->textA->SetText("scene A");
    panel->textB->SetText("scene B");
  }
  ~ContentPanelTest() override { ContentFilePanel::SetContentFolderSource(nullptr); }
  void Write(const std::string& name, const std::string& text) {
    // Creates the parent folder first, since an ofstream does not make folders and would fail
    // without an error for "notes/a.txt".
    std::filesystem::create_directories((dir.path() / name).parent_path());
    std::ofstream(dir.path() / name, std::ios::binary) << text;
  }
  // Frames until the panel's requests are done.
  void Settle() {
    // At most 200 frames, so a request that never ends cannot hang the test. The sleep gives file
    // requests real time to finish.
    for (int i = 0; i < 200; ++i) {
      Frame(0.02);
      // No request may have started yet in the first frames, so a count of 0 is believed only from
      // the fourth frame on.
      if (engine::WebRequest::InFlightCount() == 0 && i > 2) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  kestrel::testing::TempDir dir;
  Ref<engine::GameObject> go;
  Ref<ContentFilePanel> panel;
};

TEST_F(ContentPanelTest, TextsAndImagesFillTheirSlotsAsTheFileSays) {
  // Written after the panel was created but before its first frame. The backslash in textA must
  // lead to the same file as a forward slash.
  Write(ContentFilePanel::kDefaultConfigFile, "modeA: 0\ntextA: notes\\a.txt\nmodeB: 1\nimageB: pics/b.png\n");
  Write("notes/a.txt", "hello");
  Write("pics/b.png", "PNGBYTES");
  Settle();
  EXPECT_EQ(panel->textA->text(), "hello");
  ASSERT_TRUE(panel->imageB->texture);
  auto* texture = dynamic_cast<engine::Texture2D*>(panel->imageB->texture.get());
  ASSERT_NE(texture, nullptr);
  // The texture keeps the file's bytes as they were read, so plain text can serve as an image
  // here.
  EXPECT_EQ(std::string(texture->bytes().begin(), texture->bytes().end()), "PNGBYTES");
  EXPECT_FLOAT_EQ(panel->imageB->color().a, 1.0f);
  // Slot B is in mode 1, which fills the image, so its text keeps the scene's value.
  EXPECT_EQ(panel->textB->text(), "scene B");
}

TEST_F(ContentPanelTest, MissingFilesAndOtherModesLeaveSlots) {
  // Mode 0 with a missing file keeps the scene text; mode 2 leaves slot A.
  Write(ContentFilePanel::kDefaultConfigFile, "modeA: 2\nmodeB: 0\ntextB: gone.txt\n");
  Settle();
  EXPECT_EQ(panel->textA->text(), "scene A");
  EXPECT_EQ(panel->textB->text(), "scene B");

  // Mode 1 with an empty path neither hides nor requests.
  Write(ContentFilePanel::kDefaultConfigFile, "modeA: 1\nimageA: ''\nmodeB: 0\ntextB: b.txt\n");
  Write("b.txt", "bee");
  // Refresh reads the config again and fills texts at once, so the checks follow without running
  // frames.
  panel->Refresh();
  EXPECT_FLOAT_EQ(panel->imageA->color().a, 1.0f);
  EXPECT_EQ(engine::WebRequest::InFlightCount(), 0);
  EXPECT_EQ(panel->textB->text(), "bee");
}

TEST_F(ContentPanelTest, AFailedImageLogsItsFullPathAndStaysHidden) {
  // Lets the panel's own startup finish, so that the log captured next holds only what the failing
  // image causes.
  Settle();
  kestrel::testing::LogCapture log;
  panel->LoadImageA("missing.png");
  // The image is made transparent as soon as loading starts. It would become visible again only
  // with a loaded texture, so after the failure the alpha stays 0.
  EXPECT_FLOAT_EQ(panel->imageA->color().a, 0.0f);
  Settle();
  const std::string full = (dir.path() / "missing.png").string();
  EXPECT_EQ(log.Count(engine::LogType::Error, full), 1u) << log.Dump();
  EXPECT_FLOAT_EQ(panel->imageA->color().a, 0.0f);
  EXPECT_FALSE(panel->imageA->texture);
}

TEST_F(ContentPanelTest, PathsLeavingTheContentFolderAreRefused) {
  Settle();
  kestrel::testing::LogCapture log;
  // The second path goes down one folder and up two, so looking only at its start would not catch
  // it. The third does the same with a backslash, and the last is absolute.
  for (const char* bad : {"../outside.txt", "a/../../outside.txt", "..\\outside.txt", "/etc/hostname"}) {
    ContentFilePanel::LoadText(panel->textA, bad);
    EXPECT_EQ(panel->textA->text(), "scene A") << bad;
  }
  // One error for each refused path, and the slot's text is left as it was.
  EXPECT_EQ(log.Errors(), 4u);
}

TEST_F(ContentPanelTest, DownloadTextHandsTheTextToItsCallback) {
  Write("t.txt", "body");
  std::string got = "none";
  panel->StartCoroutine(ContentFilePanel::DownloadText((dir.path() / "t.txt").string(),
                                                       [&](const std::string& s) { got = s; }));
  Settle();
  EXPECT_EQ(got, "body");
  kestrel::testing::LogCapture log;
  // Reset so that the last check can tell a callback that was not called from one given an empty
  // text. A missing file logs one error and does not call back.
  got = "none";
  panel->StartCoroutine(ContentFilePanel::DownloadText((dir.path() / "u.txt").string(),
                                                       [&](const std::string& s) { got = s; }));
  Settle();
  EXPECT_EQ(got, "none");
  EXPECT_EQ(log.Errors(), 1u);
}

}  // namespace
}  // namespace kestrel::ui
