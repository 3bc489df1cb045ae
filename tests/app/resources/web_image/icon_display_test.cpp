// Framed icon displays assembled from asynchronous loads of the sample icon
// and decoration rows, with the web image view standing in for the icon when
// a picture address is given.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/resources/WebImageLoader.h"
#include "app/resources/WebImageView.h"
#include "config/ConfigTables.h"
#include "config/tables/InterfaceRules.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/SerializedAsset.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "peers/UpdatePeer.h"
#include "session/AssetProvider.h"
#include "support/AssetTableSource.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "ui/framework/IconDisplayLoader.h"

namespace kestrel::testing {
namespace {

using engine::GameObject;
using engine::Ref;
using ui::IconDisplayLoader;

// The test source looks assets up by full path, so SetUp registers each sprite under this string.
// The missing-asset test uses the same string to erase an entry and to find the error in the log.
std::string IconPath(const char* name) { return std::string(config::kPortraitIconFolder) + name; }
std::string DecorationPath(const char* name) { return std::string(config::kPortraitFrameFolder) + name; }

// Assets come from the map in source, so a test changes what can be loaded by editing that map
// before its request. Requests only start loads. Their results show after Frame(), which is why
// the tests read the display after running one or more frames.
class IconDisplayTest : public ::testing::Test {
 protected:
  // The tables are loaded once for the suite. The tests rely on their rows: icon ids 1 and 2 lead
  // to icon_rook and icon_wren, and decoration ids 2 and 3 lead to frame_silver and frame_gold.
  static void SetUpTestSuite() {
    config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
    config::ConfigTables::LoadAllTables();
  }
  void SetUp() override {
    engine::ApplicationSettings s;
    s.temporaryCachePath = dir / "cache";
    s.persistentDataPath = dir / "persistent";
    engine::Application::Configure(s);
    player = std::make_unique<engine::Player>(clock);
    app::WebImageLoader::GetInstance().Init();
    // The loader is one instance shared by all tests of the process. Clearing it restarts its ids,
    // and the tests depend on that when they expect an exact LastId such as 1 for a first request.
    loader.Clear();

    // The frame: 100 x 100 with its icon image, its decoration root and a web picture.
    frame = GameObject::Create("portrait");
    engine::RectTransform::Of(frame)->SetSizeDelta({100, 100});
    icon = Part("Icon")->AddComponent<engine::Image>();
    decorationRoot = Part("Decoration");
    // The view sits on the root of the frame, not on a child, because Picture() looks for it on
    // the display object itself.
    auto view = frame->AddComponent<app::WebImageView>();
    view->Image = Part("Picture")->AddComponent<engine::RawImage>();
    view->LoadingIndicator = Part("Loading")->transform();
    rook = std::make_shared<engine::Sprite>("icon_rook");
    wren = std::make_shared<engine::Sprite>("icon_wren");
    silver = GameObject::Create("frame_silver");
    gold = GameObject::Create("frame_gold");
    // The sprites belong to the fixture's shared pointers. The map only gets references made from
    // their raw pointers, so rook and wren have to live as long as a load may return them.
    source->assets = {{config::kPortraitBasePrefab, frame},
                      {IconPath("icon_rook"), Ref<engine::Object>(rook.get())},
                      {IconPath("icon_wren"), Ref<engine::Object>(wren.get())},
                      {DecorationPath("frame_silver"), silver},
                      {DecorationPath("frame_gold"), gold}};
    session::AssetProvider::GetInstance().SetSource(source);

    // The target starts inactive, so an active target after a request shows that the assembly
    // turned it on. Its 200 x 50 size differs from the frame on both axes, which makes the two
    // scale factors distinguishable.
    target = GameObject::Create("Target");
    engine::RectTransform::Of(target)->SetSizeDelta({200, 50});
    target->SetActive(false);
  }
  // Requests are cleared while the source is still set, and only then is the source taken away.
  // Both singletons outlive the fixture, so a request left pending here would reach into the next
  // test.
  void TearDown() override {
    loader.Clear();
    session::AssetProvider::GetInstance().SetSource(nullptr);
    app::WebImageLoader::GetInstance().Reset();
  }

  // Needs frame to exist already, since each part becomes its child. SetUp therefore creates the
  // frame before the first call.
  Ref<GameObject> Part(const std::string& name) {
    Ref<GameObject> go = GameObject::Create(name);
    go->transform()->SetParent(frame->transform(), false);
    engine::RectTransform::Of(go);
    return go;
  }
  // One frame is 50 ms of manual clock time, then a player tick, then an update of the web loader.
  // The web loader is updated by hand here because its pictures arrive through Update().
  void Frame() {
    clock->AdvanceSeconds(0.05);
    player->Tick();
    app::WebImageLoader::GetInstance().Update();
  }
  // Null until a request has been assembled. The lookup goes by name and would not reveal a second
  // display beside the first, so tests that care about duplicates also check the target's
  // childCount.
  Ref<engine::Transform> Display() const { return target->transform()->Find(IconDisplayLoader::kDisplayName); }
  template <class T>
  Ref<T> OnDisplay(const char* child) const {
    // A missing display, a missing child and a missing component all give null, so a caller can
    // assert on the result alone.
    Ref<engine::Transform> part = Display() ? Display()->Find(child) : nullptr;
    return part ? part->gameObject()->GetComponent<T>() : nullptr;
  }
  // This and Picture() need an assembled display. Tests that cannot be sure of one assert
  // Display() first.
  Ref<engine::Transform> DecorationRoot() const { return Display()->Find(IconDisplayLoader::kDecorationRootName); }
  Ref<app::WebImageView> Picture() const { return Display()->gameObject()->GetComponent<app::WebImageView>(); }

  TempDir dir;
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  std::unique_ptr<engine::Player> player;
  std::shared_ptr<AssetTableSource> source = std::make_shared<AssetTableSource>();
  IconDisplayLoader& loader = IconDisplayLoader::Instance();
  Ref<GameObject> frame, decorationRoot, silver, gold, target;
  Ref<engine::Image> icon;
  std::shared_ptr<engine::Sprite> rook, wren;
  LogCapture log;
};

TEST_F(IconDisplayTest, AnIconAndADecorationAreAssembledOnALaterFrameAndFillTheTarget) {
  loader.Request(1, 2, target->transform(), nullptr, "", false);
  EXPECT_EQ(loader.LastId(), 1);
  EXPECT_EQ(loader.PendingCount(), 1);
  EXPECT_FALSE(Display()) << "nothing is assembled inside the request";
  Frame();
  EXPECT_EQ(loader.PendingCount(), 0);
  ASSERT_TRUE(Display()) << log.Dump();
  EXPECT_TRUE(target->activeSelf());
  auto image = OnDisplay<engine::Image>(IconDisplayLoader::kIconName);
  ASSERT_TRUE(image);
  // The sprite is compared by identity: the image uses the loaded object itself, while the
  // decoration below is an instance, as its "(Clone)" name shows.
  EXPECT_EQ(image->sprite(), Ref<engine::Sprite>(rook.get()));
  EXPECT_TRUE(image->enabled());
  ASSERT_EQ(DecorationRoot()->childCount(), 1);
  EXPECT_EQ(DecorationRoot()->GetChild(0)->gameObject()->name(), "frame_silver(Clone)");
  EXPECT_EQ(DecorationRoot()->GetChild(0)->localPosition(), engine::Vector3{});
  EXPECT_EQ(Display()->localScale(), (engine::Vector3{2, 0.5f, 1})) << "the 100 x 100 frame fills 200 x 50";
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

TEST_F(IconDisplayTest, IdsZeroLoadTheFrameOnlyAndEmptyAnEarlierDisplay) {
  loader.Request(2, 3, target->transform(), nullptr, "", false);
  Frame();
  ASSERT_EQ(DecorationRoot()->childCount(), 1);
  // The count is taken after the first display is complete, so the difference below belongs to the
  // second request alone: one load for the frame and none for an icon or a decoration with id 0.
  const int loads = source->loads;

  loader.Request(0, 0, target->transform(), nullptr, "", false);
  Frame();
  EXPECT_EQ(source->loads, loads + 1) << "the frame alone";
  EXPECT_EQ(target->transform()->childCount(), 1) << "the display found by its name is reused";
  auto image = OnDisplay<engine::Image>(IconDisplayLoader::kIconName);
  // A reused display still carries the sprite of the request before it, so the assembly has to
  // clear the image as well as disable it.
  EXPECT_FALSE(image->sprite());
  EXPECT_FALSE(image->enabled());
  Frame();  // destroyed at the end of the frame
  EXPECT_EQ(DecorationRoot()->childCount(), 0) << "a display without a decoration loses the earlier one";
}

TEST_F(IconDisplayTest, TwoRequestsInARowShareOneDisplayAndTheLastAssembledDecides) {
  loader.Request(1, 2, target->transform(), nullptr, "", false);
  // Made before any frame runs, so both requests are pending together and each has its own id.
  // Neither can find a display of the other yet at this point.
  loader.Request(2, 3, target->transform(), nullptr, "", false);
  EXPECT_EQ(loader.LastId(), 2);
  Frame();
  // The second frame lets the replaced decoration disappear. Destruction is deferred, so silver
  // could still be counted beside gold right after the assembly.
  Frame();
  EXPECT_EQ(target->transform()->childCount(), 1);
  EXPECT_EQ(OnDisplay<engine::Image>(IconDisplayLoader::kIconName)->sprite(), Ref<engine::Sprite>(wren.get()));
  ASSERT_EQ(DecorationRoot()->childCount(), 1);
  EXPECT_EQ(DecorationRoot()->GetChild(0)->gameObject()->name(), "frame_gold(Clone)");
}

TEST_F(IconDisplayTest, AMissingRowTakesNoIdAndAMissingAssetKeepsTheRequestPending) {
  // Id 999 has no row, whether as icon or as decoration. Both requests are turned away before an
  // id is given or a load is started, so even the frame is not fetched.
  loader.Request(999, 0, target->transform(), nullptr, "", false);
  loader.Request(1, 999, target->transform(), nullptr, "", false);
  EXPECT_EQ(loader.LastId(), 0);
  EXPECT_EQ(source->loads, 0);

  // Here the row exists and only its asset is gone. The request therefore gets an id, and the
  // failure appears when the load returns. No display is built, although the frame itself can be
  // loaded.
  source->assets.erase(IconPath("icon_rook"));
  loader.Request(1, 0, target->transform(), nullptr, "", false);
  Frame();
  EXPECT_EQ(log.Count(engine::LogType::Error, IconPath("icon_rook")), 1u) << log.Dump();
  EXPECT_EQ(loader.PendingCount(), 1) << "never assembled; it waits for the next clear";
  EXPECT_FALSE(Display());
}

TEST_F(IconDisplayTest, AfterClearIdsRestartAndALoadOfTheOldRequestNeverLandsInTheNewOne) {
  loader.Request(1, 2, target->transform(), nullptr, "", false);
  // The loads of the first request are still under way. The next request gets id 1 again, the same
  // id the cleared one had, so an id alone could not tell a late result of the old request from
  // one of the new.
  loader.Clear();
  EXPECT_EQ(loader.PendingCount(), 0);
  loader.Request(2, 0, target->transform(), nullptr, "", false);
  EXPECT_EQ(loader.LastId(), 1);
  Frame();
  Frame();
  ASSERT_TRUE(Display());
  EXPECT_EQ(OnDisplay<engine::Image>(IconDisplayLoader::kIconName)->sprite(), Ref<engine::Sprite>(wren.get()));
  EXPECT_EQ(DecorationRoot()->childCount(), 0) << "the first request's decoration did not land in the second";
  EXPECT_EQ(log.Errors(), 0u) << "cancelled loads report nothing" << log.Dump();
}

TEST_F(IconDisplayTest, ATargetDestroyedBeforeTheAssetsArriveDropsTheRequest) {
  loader.Request(1, 0, target->transform(), nullptr, "", false);
  // The target goes away between the request and the arrival of its assets. The request must then
  // leave the pending list quietly, unlike a missing asset, which logs an error and stays pending.
  engine::Object::DestroyImmediate(target);
  Frame();
  EXPECT_EQ(loader.PendingCount(), 0);
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

TEST_F(IconDisplayTest, AFrameWithoutItsPartsStopsTheAssembly) {
  // The view is removed from the loaded frame itself, before the request, so the assembly meets a
  // frame without it. It reports one error and leaves the target inactive.
  engine::Object::DestroyImmediate(frame->GetComponent<app::WebImageView>());
  loader.Request(1, 0, target->transform(), nullptr, "", false);
  Frame();
  EXPECT_EQ(log.Count(engine::LogType::Error, "no web image view"), 1u) << log.Dump();
  EXPECT_FALSE(target->activeSelf());
}

/// A PNG header of 64 x 32 (the decoder reads no further).
std::string PngHeader() {
  // Lengths are given explicitly because the header contains zero bytes, where a plain literal
  // would end. The size fields are big-endian: 00 00 00 40 is 64 and 00 00 00 20 is 32. The block
  // length 0x0d is 13, eight bytes of size and five more, and the nine zeros fill those five and
  // the four checksum bytes.
  return std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0d", 4) + "IHDR" +
         std::string("\0\0\0\x40\0\0\0\x20", 8) + std::string(9, '\0');
}

class WebPortrait : public IconDisplayTest {
 protected:
  /// Asks for a portrait with the peer's picture and runs frames until it shows (or 30 s pass).
  void ShowPicture(int32_t iconId) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the lines after the
    // call still run.
    ASSERT_TRUE(peer.Start());
    peer.PutFile("me.png", PngHeader());
    url = peer.Url("me.png");
    ASSERT_TRUE(IconDisplayLoader::IsRemoteUrl(url));
    loader.Request(iconId, 0, target->transform(), nullptr, url, false);
    // One frame is enough to assemble the display and give the view its address. The picture
    // itself takes longer, as it has to be downloaded, hence the loop below.
    Frame();
    ASSERT_TRUE(Picture());
    EXPECT_EQ(Picture()->GetUrl(), url);
    // The deadline uses real time because the download does not follow the manual clock. Each pass
    // moves the game 50 ms forward and sleeps briefly to let the transfer proceed.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Picture()->GetTexture() && std::chrono::steady_clock::now() < until) {
      Frame();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(Picture()->GetTexture()) << log.Dump();
    EXPECT_EQ(Picture()->GetTexture()->rect().width, 64);
    ASSERT_TRUE(Picture()->Image);
    EXPECT_TRUE(Picture()->Image->enabled());
    EXPECT_EQ(Picture()->Image->texture, Ref<engine::Object>(Picture()->GetTexture().get()));
  }
  peers::UpdatePeer peer;
  std::string url;
};

TEST_F(WebPortrait, AWebAddressLoadsNoSpriteAndThePictureComesFromTheUrl) {
  ShowPicture(1);
  // Icon id 1 was passed along with the address, yet the only load is the frame: an address takes
  // the place of the icon.
  EXPECT_EQ(source->loads, 1) << "the icon row is not loaded";

  // An icon afterwards forgets the address and hides the loading mark.
  loader.Request(2, 0, target->transform(), nullptr, "", false);
  Frame();
  EXPECT_EQ(Picture()->GetUrl(), "");
  EXPECT_FALSE(Picture()->LoadingIndicator->gameObject()->activeSelf());
  EXPECT_EQ(OnDisplay<engine::Image>(IconDisplayLoader::kIconName)->sprite(), Ref<engine::Sprite>(wren.get()));
}

// The sample portrait prefab: its web image view finds its picture and loading mark by path.
TEST_F(WebPortrait, TheSamplePortraitPrefabShowsThePictureInItsPictureImage) {
  // The component types are registered before the prefab is built, since its file names them as
  // text.
  engine::RegisterUiComponents();
  app::WebImageView::Register();
  auto asset = engine::SerializedAsset::ReadFile(SourceDir() / "data/Resources/ui/portrait/portrait.prefab");
  ASSERT_TRUE(asset);
  std::unique_ptr<GameObject> prefab = asset->CreatePrefab();
  ASSERT_TRUE(prefab);
  // Replaces the frame SetUp built under the same key. The test owns the prefab and the map only
  // refers to it, so it must stay alive while frames are loaded from it.
  source->assets[config::kPortraitBasePrefab] = Ref<GameObject>(prefab.get());
  ShowPicture(0);
  EXPECT_EQ(Picture()->Image->gameObject()->name(), "Picture");
  ASSERT_TRUE(Picture()->LoadingIndicator);
  EXPECT_EQ(Picture()->LoadingIndicator->gameObject()->name(), "Loading");
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

}  // namespace
}  // namespace kestrel::testing
