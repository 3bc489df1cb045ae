/*
 * Runs the web image loader and its view against a test peer that serves tiny PNG headers. A
 * request goes to the disk cache or to a download, and the sprite reaches its targets through
 * OnWebImage while Step() ticks the player and updates the loader. The manual clock moves game
 * time, but waiting is bounded by real time because transfers run at their own pace. The loader is
 * shared by the whole process, so tests compare its counters with a value read beforehand, while
 * its cache lies in the fixture's temporary folder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/resources/WebImageLoader.h"
#include "app/resources/WebImageView.h"
#include "engine/Application.h"
#include "engine/Behaviour.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "peers/UpdatePeer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;
using app::WebImageLoader;
using Fault = peers::UpdatePeer::Fault;

class Receiver : public engine::Behaviour, public app::WebImageTarget {
 public:
  // Counts deliveries instead of just noting one, so a test can tell a cached picture from the
  // refresh that follows it. Keeping the shared pointer lets two receivers be checked for the very
  // same sprite.
  void OnWebImage(const std::shared_ptr<engine::Sprite>& sprite, const std::string& url) override {
    ++received;
    last = sprite;
    lastUrl = url;
  }
  int received = 0;
  std::shared_ptr<engine::Sprite> last;
  std::string lastUrl;
};

/// A PNG header of the given size (the decoder reads no further).
std::string Png(uint32_t w, uint32_t h) {
  // The signature has no zero byte, so a plain literal is enough here. The block length that
  // follows starts with zeros and needs its explicit size of 4.
  std::string s = "\x89PNG\r\n\x1a\n";
  s += std::string("\0\0\0\x0d", 4) + "IHDR";
  for (uint32_t v : {w, h}) {
    // Writes the highest byte first, as PNG expects: 64 becomes 00 00 00 40.
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
  }
  s += std::string(9, '\0');
  return s;
}

class WebImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ApplicationSettings s;
    s.temporaryCachePath = dir / "cache";
    s.persistentDataPath = dir / "persistent";
    engine::Application::Configure(s);
    // The peer has to be running before Url() is asked for an address that can be reached.
    ASSERT_TRUE(peer.Start());
    player = std::make_unique<engine::Player>(clock);
    loader.Init();
    peer.PutFile("img/ab12.png", Png(64, 32));
    url = peer.Url("img/ab12.png");
  }
  engine::Ref<Receiver> Target() { return engine::GameObject::Create("image")->AddComponent<Receiver>(); }
  // The condition is tested before the first step, so one that already holds costs no frame. False
  // means 30 seconds of real time went by without it.
  bool RunUntil(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Step();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  void Step() {
    clock->AdvanceSeconds(0.05);
    player->Tick();
    loader.Update();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }

  TempDir dir;
  peers::UpdatePeer peer;
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  std::unique_ptr<engine::Player> player;
  WebImageLoader& loader = WebImageLoader::GetInstance();
  std::string url;
};

TEST_F(WebImageTest, AMissDownloadsCachesAndMarksFreshThenHitsComeFromDisk) {
  auto a = Target();
  loader.Request(url, false, a);
  ASSERT_TRUE(RunUntil([&] { return a->received == 1; }));
  EXPECT_EQ(a->last->rect().width, 64);
  EXPECT_EQ(a->last->rect().height, 32);
  EXPECT_TRUE(fs::exists(loader.GetCachePath(url)));
  EXPECT_TRUE(loader.IsFresh(url));

  auto b = Target();
  const int reads = loader.diskReads();
  loader.Request(url, false, b);
  ASSERT_TRUE(RunUntil([&] { return b->received == 1; }));
  // Ten more frames give an unwanted second download the chance to start, which is what makes the
  // request count of 1 below meaningful.
  Steps(10);
  EXPECT_EQ(loader.diskReads(), reads + 1);
  EXPECT_EQ(peer.RequestCount("img/ab12.png"), 1);  // fresh: no second download this run
}

TEST_F(WebImageTest, ACachedPictureShowsAtOnceAndIsDownloadedAgainOncePerRun) {
  auto a = Target();
  loader.Request(url, false, a);
  ASSERT_TRUE(RunUntil([&] { return a->received == 1; }));
  loader.Reset();  // a new run: nothing is fresh, the file stays
  ASSERT_TRUE(loader.IsOnDisk(url));
  EXPECT_FALSE(loader.IsFresh(url));

  auto b = Target();
  loader.Request(url, false, b);
  ASSERT_TRUE(RunUntil([&] { return b->received == 2; }));  // from disk, then the refresh
  // One download belongs to each run. The cached file did not spare the second run its own.
  EXPECT_EQ(peer.RequestCount("img/ab12.png"), 2);
  EXPECT_TRUE(loader.IsFresh(url));
}

TEST_F(WebImageTest, AViewShowsOnlyThePictureOfItsLastUrl) {
  auto go = engine::GameObject::Create("picture");
  auto view = go->AddComponent<app::WebImageView>();
  view->Image = go->AddComponent<engine::RawImage>();
  auto indicator = engine::GameObject::Create("spinner");
  // Starts hidden, so finding it active after SetUrl shows that the view switched it on.
  indicator->SetActive(false);
  view->LoadingIndicator = indicator->transform();
  view->SetUrl(url);
  EXPECT_FALSE(view->Image->enabled()) << "hidden while it loads";
  EXPECT_TRUE(indicator->activeSelf()) << "nothing cached yet";
  ASSERT_TRUE(RunUntil([&] { return view->Image->enabled(); }));
  EXPECT_EQ(view->GetTexture()->rect().width, 64);
  EXPECT_EQ(view->Image->texture.get(), view->GetTexture().get()) << "the picture is set on the image";

  const int downloads = loader.downloadsStarted();
  view->SetUrl(url);
  EXPECT_EQ(loader.downloadsStarted(), downloads) << "the same url again does nothing";
  view->SetUrl(url + "?v=2");
  // Delivers a picture for the previous address by hand, which tests the late arrival without
  // depending on transfer timing. The added query alone makes the address a different one.
  view->OnImageLoaded(std::make_shared<engine::Sprite>("late"), url);
  EXPECT_FALSE(view->Image->enabled()) << "the older url's picture is ignored";
}

TEST_F(WebImageTest, RequestsForAPendingUrlJoinOneDownload) {
  auto a = Target(), b = Target();
  loader.Request(url, false, a);
  // Asked before any step runs, so the first request is still pending and this target can join it.
  loader.Request(url, false, b);
  ASSERT_TRUE(RunUntil([&] { return a->received == 1 && b->received == 1; }));
  EXPECT_EQ(peer.RequestCount("img/ab12.png"), 1);
  EXPECT_EQ(a->last, b->last);  // one sprite shared by the targets of a request
}

TEST_F(WebImageTest, AFailingDownloadIsTriedThreeTimesThenDropped) {
  peer.SetFault("img/ab12.png", Fault::NotFound);
  auto a = Target();
  loader.Request(url, false, a);
  ASSERT_TRUE(RunUntil([&] { return peer.RequestCount("img/ab12.png") == 3; }));
  // Thirty steps are 1.5 seconds of game time, in which a fourth attempt would have the chance to
  // show.
  Steps(30);
  EXPECT_EQ(peer.RequestCount("img/ab12.png"), 3);
  EXPECT_EQ(a->received, 0);
  EXPECT_FALSE(loader.IsOnDisk(url));
}

TEST_F(WebImageTest, CacheNamesComeFromTheUrlHashAndOtherSchemesAreRefused) {
  std::string folder = loader.cacheFolder();
  // The last parts of these addresses would make poor file names: a parent folder, a path inside a
  // query, nothing at all. Each must still give a file directly in the cache folder.
  for (const char* u : {"http://h/img/..", "http://h/a?file=../../x", "http://h/", "http://h/a/b.png"}) {
    std::string path = loader.GetCachePath(u);
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(folder).parent_path()) << u;
    EXPECT_EQ(path.find(".."), std::string::npos) << u;
  }
  // Both addresses end in x.png, so a name taken from the last part alone would make them share
  // one cache file.
  EXPECT_NE(loader.GetCachePath("http://h/a/x.png"), loader.GetCachePath("http://g/b/x.png"));

  LogCapture log;
  auto a = Target();
  const int started = loader.downloadsStarted();  // the loader counts for the process
  for (const char* u : {"ftp://h/x.png", "javascript:alert(1)", "/etc/passwd"}) loader.Request(u, false, a);
  Steps(10);
  EXPECT_EQ(loader.downloadsStarted(), started);
  EXPECT_EQ(log.Errors(), 3u);
}

TEST_F(WebImageTest, DestroyedTargetsAreSkipped) {
  auto a = Target(), b = Target();
  loader.Request(url, false, a);
  loader.Request(url, false, b);
  // Both targets wait on the same request. Losing the first must not keep the picture from the
  // second.
  engine::Object::DestroyImmediate(engine::Ref<engine::Object>(a->gameObject()));
  ASSERT_TRUE(RunUntil([&] { return b->received == 1; }));
}

}  // namespace
}  // namespace kestrel::testing
