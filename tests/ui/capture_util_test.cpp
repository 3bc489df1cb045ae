// Screen capture and copying: an element's truncated screen rectangle as a
// PNG of the screen buffer's pixels one frame later, files at the default or
// a given path, the gallery's album and result, URL queries, and the label
// that copies its text to the clipboard.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Application.h"
#include "engine/Texture.h"
#include "engine/ui/EventSystem.h"
#include "platform/Clipboard.h"
#include "platform/MediaGallery.h"
#include "render/CoroutineRunner.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "ui/CaptureUtil.h"
#include "ui/CopyTextOnClick.h"
#include "ui/UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

using engine::Color;

class CaptureTest : public UiTestBase {
 protected:
  CaptureTest() {
    engine::ApplicationSettings s;
    s.persistentDataPath = dir / "persistent";
    engine::Application::Configure(s);
    // A screen whose every pixel tells where it is.
    std::vector<Color> pixels;
    // Rows are the outer loop, so pixel (x, y) lands at index y * kW + x. Red holds the column and
    // green the row; 256 columns just fit, as the last one gives 255 / 255 = 1.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) pixels.emplace_back(x / 255.0f, y / 255.0f, 0.5f, 1.0f);
    engine::ScreenBuffer::Set(kW, kH, pixels);
    element = Child("Shot");
    rect = engine::RectTransform::Of(element);
    rect->SetPivot({0, 0});
    // The fractions tell truncation from rounding: 100.6 by 50.9 must give 100 by 50, where
    // rounding would give 101 by 51.
    rect->SetSizeDelta({100.6f, 50.9f});
    rect->SetAnchoredPosition({10.7f, 20.2f});
    // Each test starts without a gallery and installs its own if it needs one; the destructor
    // removes it again.
    platform::MediaGallery::Install(nullptr);
  }
  ~CaptureTest() override {
    engine::ScreenBuffer::Clear();
    platform::MediaGallery::Install(nullptr);
  }
  /// Runs frames until the capture's callback ran.
  void Settle() {
    // More frames than a capture needs, so that tests expecting no callback also give it time to
    // arrive.
    for (int i = 0; i < 3; ++i) Frame();
  }
  static constexpr int kW = 256, kH = 128;
  kestrel::testing::TempDir dir;
  engine::Ref<engine::GameObject> element;
  engine::Ref<engine::RectTransform> rect;
};

TEST_F(CaptureTest, AFractionalElementGivesATruncatedImageOfTheScreenPixelsAFrameLater) {
  engine::Vector3 corners[4];
  rect->GetWorldCorners(corners);
  std::vector<uint8_t> png;
  // The runner hosts the capture's coroutine, which carries on after Capture has returned.
  auto host = render::CoroutineRunner::GetInstance();
  CaptureUtil::Capture(*host, rect, [&](const std::vector<uint8_t>& bytes) { png = bytes; });
  EXPECT_TRUE(png.empty()) << "waits for the end of the frame";
  Settle();
  int w = 0, h = 0;
  std::vector<Color> pixels;
  ASSERT_TRUE(engine::DecodePNG(png, w, h, pixels));
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 50);
  // Corner 0 is the lower left one. Its coordinates are cut to whole pixels to find where the
  // image begins on the screen.
  const int x0 = static_cast<int>(corners[0].x), y0 = static_cast<int>(corners[0].y);
  // Three corners of the 100 by 50 image and one inner point; 99 and 49 are the last column and
  // row.
  for (auto [x, y] : {std::pair{0, 0}, {99, 0}, {0, 49}, {37, 21}}) {
    const Color want = engine::ScreenBuffer::Get(x0 + x, y0 + y);
    const Color got = pixels[static_cast<size_t>(y * w + x)];
    EXPECT_NEAR(got.r, want.r, 1.0f / 255) << x << "," << y;
    EXPECT_NEAR(got.g, want.g, 1.0f / 255) << x << "," << y;
  }
}

TEST_F(CaptureTest, SavingWithoutAPathReplacesTheDefaultFileInThePersistentFolder) {
  const std::string path = CaptureUtil::DefaultPath();
  EXPECT_EQ(std::filesystem::path(path), dir / "persistent" / CaptureUtil::kDefaultFileName);
  // The stream below does not create folders, so the folder must exist before the old file can be
  // written.
  std::filesystem::create_directories(dir / "persistent");
  { std::ofstream(path) << "old"; }
  std::string reported;
  CaptureUtil::SaveToFile(rect, [&](const std::string& p) { reported = p; });
  EXPECT_FALSE(std::filesystem::exists(path)) << "removed before the capture";
  Settle();
  EXPECT_EQ(reported, path);
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  int w = 0, h = 0;
  std::vector<Color> pixels;
  EXPECT_TRUE(engine::DecodePNG(bytes, w, h, pixels));

  kestrel::testing::LogCapture log;
  bool called = false;
  // A regular file takes the name of the folder that the next save needs, so nothing can be
  // written below it. The path itself is inside the game's files and passes that check, so the
  // failure comes from the writing.
  const std::string blocked = (dir / "persistent" / "taken").string();
  { std::ofstream(blocked) << "a file where the folder should be"; }
  CaptureUtil::SaveToFile(rect, [&](const std::string&) { called = true; }, blocked + "/inside.png");
  Settle();
  EXPECT_FALSE(called);
  EXPECT_EQ(log.Errors(), 1u);
}

// A path a script names stays inside the game's files: one that leaves them is refused before anything
// there is touched.
TEST_F(CaptureTest, APathOutsideTheGamesFilesIsRefusedAndNothingThereIsReplaced) {
  std::filesystem::create_directories(dir / "persistent");
  const std::filesystem::path outside = dir / "outside.png";
  { std::ofstream(outside) << "keep"; }
  // The paths leave by a relative step, by an absolute path and by climbing out of a subfolder:
  // "a/../../outside.png" goes down one level and up two. The last two name the persistent folder
  // itself, which is refused too.
  for (const std::string& path : {std::string("../outside.png"), outside.string(), std::string("a/../../outside.png"),
                                  (dir / "persistent").string(), std::string(".")}) {
    // A new capture for each path, so that each refusal must log exactly one error of its own.
    kestrel::testing::LogCapture log;
    bool called = false;
    // A null result tells the caller at once that no capture was started.
    EXPECT_EQ(CaptureUtil::SaveToFile(rect, [&](const std::string&) { called = true; }, path), nullptr) << path;
    Settle();
    EXPECT_FALSE(called) << path;
    EXPECT_EQ(log.Errors(), 1u) << path;
  }
  std::ifstream in(outside);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "keep");
  // Inside, relative or absolute, is kept as it was asked.
  EXPECT_EQ(CaptureUtil::InsideGameFiles("shots/card.png"), (dir / "persistent" / "shots" / "card.png").string());
  // An absolute path is accepted as long as it lies below the persistent folder.
  EXPECT_EQ(CaptureUtil::InsideGameFiles((dir / "persistent" / "x.png").string()), (dir / "persistent" / "x.png").string());
}

TEST_F(CaptureTest, TheGalleryGetsTheBytesInTheAlbumAndReportsItsOutcome) {
  auto gallery = std::make_shared<platform::MediaGalleryStandIn>();
  platform::MediaGallery::Install(gallery);
  bool captured = false;
  std::vector<bool> results;
  // The first callback tells that the image was taken, the second whether the gallery stored it.
  CaptureUtil::SaveToGallery(rect, "shot.png", [&] { captured = true; }, [&](bool ok) { results.push_back(ok); });
  Settle();
  EXPECT_TRUE(captured);
  ASSERT_EQ(gallery->saved().size(), 1u);
  EXPECT_EQ(gallery->saved()[0].album, CaptureUtil::kAlbumName);
  EXPECT_EQ(gallery->saved()[0].fileName, "shot.png");
  gallery->SetError("disk full");
  // The return value is about permission and not about the saving: it is granted even though the
  // callback reports false. No frame runs before the results are checked, so this callback has to
  // come within the call.
  EXPECT_EQ(CaptureUtil::SaveImageToGallery({1, 2}, "a", "b", [&](bool ok) { results.push_back(ok); }),
            platform::IMediaGallery::kGranted);
  EXPECT_EQ(results, (std::vector<bool>{true, false}));
}

TEST(UrlParameterTest, QueriesGiveTheFirstValueAndEverythingElseGivesNone) {
  struct Case {
    const char* url;
    const char* name;
    // No value is kept apart from an empty one, so a missing parameter cannot pass for "".
    std::optional<std::string> want;
  };
  // A name without "=" has no value, the fragment after "#" is not searched, and escapes such as
  // %20 come back undecoded. Text that is not a full URL gives none, even with a query in it.
  const Case cases[] = {
      {"https://host/path", "a", std::nullopt},
      {"https://host/path?a=1&b=2", "b", "2"},
      {"https://host/path?a=1&b=2", "a", "1"},
      {"https://host/path?a=1&a=2", "a", "1"},
      {"https://host/path?x&a=3", "x", std::nullopt},
      {"https://host/path?a=1#b=2", "b", std::nullopt},
      {"https://host/path?a=%20x", "a", "%20x"},
      {"not a url?a=1", "a", std::nullopt},
      {"", "a", std::nullopt},
      {"?a=1", "a", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CaptureUtil::GetUrlParameter(c.url, c.name), c.want) << c.url << " " << c.name;
}

TEST_F(CaptureTest, AClickCopiesTheLabelsTextAndTheEventCarriesIt) {
  auto clipboard = std::make_shared<platform::ClipboardStandIn>();
  platform::Clipboard::Install(clipboard);
  engine::Ref<engine::GameObject> go = Child("Code");
  auto label = go->AddComponent<engine::Text>();
  label->SetText("AB-12");
  // The object is inactive while the button is added, so its label is set before the activation.
  go->SetActive(false);
  auto copy = go->AddComponent<CopyTextOnClick>();
  copy->label = label;
  go->SetActive(true);
  std::vector<std::string> copied;
  copy->Copied().AddListener([&](std::string t) { copied.push_back(t); });
  engine::EventSystem::Click(go);
  EXPECT_EQ(clipboard->GetText(), "AB-12");
  EXPECT_EQ(copied, (std::vector<std::string>{"AB-12"}));
  // The next click takes the new text, as the button reads it at the time of the click.
  copy->SetText("CD-34");
  engine::EventSystem::Click(go);
  EXPECT_EQ(clipboard->history(), (std::vector<std::string>{"AB-12", "CD-34"}));
  go->SetActive(false);
  engine::EventSystem::Click(go);
  EXPECT_EQ(copied.size(), 2u) << "detached while inactive";
  platform::Clipboard::Install(nullptr);
}

// A copy of an object with a copy button copies its own label: the original's
// label keeps its text, and a click on the copy copies the copy's.
TEST_F(CaptureTest, ACopiedButtonCopiesItsOwnLabel) {
  auto clipboard = std::make_shared<platform::ClipboardStandIn>();
  platform::Clipboard::Install(clipboard);
  engine::Ref<engine::GameObject> original = Child("Share");
  // The label is a child of the button's object, so Instantiate copies it along and the copied
  // reference can point to the new label.
  engine::Ref<engine::GameObject> text = Child("Label", original);
  auto label = text->AddComponent<engine::Text>();
  label->SetText("original");
  original->AddComponent<CopyTextOnClick>()->label = label;
  engine::Ref<engine::GameObject> copy = engine::Object::Instantiate(original);
  auto button = copy->GetComponent<CopyTextOnClick>();
  ASSERT_TRUE(button && button->label);
  EXPECT_EQ(button->label->gameObject()->transform()->parent(), copy->transform()) << "the copy's own label";
  button->SetText("the copy's");
  EXPECT_EQ(label->text(), "original");
  engine::EventSystem::Click(copy);
  EXPECT_EQ(clipboard->GetText(), "the copy's");
  platform::Clipboard::Install(nullptr);
}

}  // namespace
}  // namespace kestrel::ui::testing
