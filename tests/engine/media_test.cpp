/*
 * Plays video clips and audio sources on hand-driven frames and checks when they start, end, loop
 * and stop. The fixture writes one valid and one invalid clip file into a temporary directory and
 * points Resources at it, so clips load by a path without extension. Player attaches a listener
 * that stores the clip time of each loop point in ends. Tests then advance time with Frame and
 * compare ends with the player's own time.
 */
#include "engine/Media.h"

#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/Resources.h"
#include "engine/SerializedAsset.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::engine {
namespace {

class MediaTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    RegisterMediaComponents();
    // The clip lasts 1.0 s, so four frames of 0.25 s reach its end exactly; the counts in the
    // playback tests rest on this.
    dir.Write("video/intro.video", R"({"length": 1.0, "frameRate": 25, "width": 1920, "height": 1080})");
    dir.Write("video/broken.video", R"({"length": -2})");
    Resources::SetRoot(dir.path());
  }
  Ref<VideoPlayer> Player(bool loop = false) {
    auto go = GameObject::Create("video");
    Ref<VideoPlayer> p = go->AddComponent<VideoPlayer>();
    p->isLooping = loop;
    p->SetClipPath("video/intro");
    // The time is read inside the callback, so ends holds what a listener sees at that moment. The
    // lambda captures the fixture, which therefore has to outlive the player's events.
    p->loopPointReached.AddListener([this](VideoPlayer& vp) { ends.push_back(vp.time()); });
    return p;
  }
  kestrel::testing::TempDir dir;
  std::vector<double> ends;
};

TEST_F(MediaTest, ClipsLoadByAssetPathAndBadOnesAreRefusedByName) {
  Ref<VideoClip> clip = Resources::Load<VideoClip>("video/intro");
  ASSERT_TRUE(clip);
  EXPECT_DOUBLE_EQ(clip->length(), 1.0);
  EXPECT_DOUBLE_EQ(clip->frameRate(), 25.0);
  EXPECT_EQ(clip->width(), 1920);
  kestrel::testing::LogCapture log;
  EXPECT_FALSE(Resources::Load<VideoClip>("video/broken"));
  EXPECT_EQ(log.Count(LogType::Error, "broken"), 1u) << log.Dump();
  // In order: a root that is no object, a length given as text, a frame rate of zero and a
  // negative width.
  for (const char* text : {"[1]", "{\"length\": \"1\"}", "{\"length\": 1, \"frameRate\": 0}", "{\"length\": 1, \"width\": -3}"}) {
    EXPECT_FALSE(VideoClip::Parse(text, "x")) << text;
  }
  Ref<VideoPlayer> p = GameObject::Create("v")->AddComponent<VideoPlayer>();
  p->SetClipPath("video/none");
  EXPECT_FALSE(p->clip());
  p->Play();
  EXPECT_FALSE(p->isPlaying()) << "nothing plays without a clip";
}

TEST_F(MediaTest, APlayingClipReachesItsEndOnceAndStops) {
  Ref<VideoPlayer> p = Player();
  p->Play();
  // Three frames add up to 0.75 s, still short of the end, so no event may have come yet.
  for (int i = 0; i < 3; ++i) Frame(0.25);
  EXPECT_TRUE(ends.empty());
  EXPECT_NEAR(p->time(), 0.75, 1e-6);
  Frame(0.25);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_DOUBLE_EQ(ends[0], 1.0);
  EXPECT_FALSE(p->isPlaying());
  // A further frame after the end must not raise the event again.
  Frame(0.25);
  EXPECT_EQ(ends.size(), 1u);
  p->Stop();
  EXPECT_DOUBLE_EQ(p->time(), 0.0);
}

TEST_F(MediaTest, ALoopingClipGoesOnFromTheStartAndReachesTheLoopPointEachRound) {
  Ref<VideoPlayer> p = Player(true);
  p->Play();
  // Ten frames make 2.5 s: the loop point is passed at 1.0 and 2.0, which leaves the clip at 0.5.
  for (int i = 0; i < 10; ++i) Frame(0.25);
  EXPECT_EQ(ends.size(), 2u);
  EXPECT_TRUE(p->isPlaying());
  EXPECT_NEAR(p->time(), 0.5, 1e-6);
  p->Pause();
  Frame(0.25);
  EXPECT_NEAR(p->time(), 0.5, 1e-6);
  p->SetTime(7);
  EXPECT_DOUBLE_EQ(p->time(), 1.0) << "clamped to the clip";
}

TEST_F(MediaTest, ScenePrefabsHoldPlayersAndSourcesWithTheirFields) {
  auto asset = SerializedAsset::Parse(R"({"kind": "prefab", "name": "intro", "root": {"name": "intro",
      "components": [{"type": "VideoPlayer", "fields": {"clip": "video/intro", "playOnAwake": true}},
                     {"type": "AudioSource", "fields": {"playOnAwake": true, "loop": true}}]}})");
  ASSERT_TRUE(asset);
  // No frame runs after this call, so playOnAwake has to take effect during instantiation itself.
  // The audio source names no clip and still counts as playing.
  std::vector<Ref<GameObject>> roots = asset->Instantiate(nullptr);
  ASSERT_EQ(roots.size(), 1u);
  Ref<VideoPlayer> video = roots[0]->GetComponent<VideoPlayer>();
  Ref<AudioSource> audio = roots[0]->GetComponent<AudioSource>();
  ASSERT_TRUE(video && audio);
  EXPECT_TRUE(video->clip());
  EXPECT_TRUE(video->isPlaying());
  EXPECT_TRUE(audio->isPlaying());
  EXPECT_TRUE(audio->loop);
  audio->Stop();
  EXPECT_FALSE(audio->isPlaying());
  // Stopping does not take back the one start that was counted.
  EXPECT_EQ(audio->plays(), 1);
}

}  // namespace
}  // namespace kestrel::engine
