#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/SoundEngine.h"

namespace kestrel::platform {
namespace {

TEST(SoundIds, Fnv1Of32BitsOverLowerCaseNames) {
  // Reference values of the FNV-1 32-bit hash.
  EXPECT_EQ(SoundIdFromName(""), 0x811c9dc5u);
  // FNV-1 multiplies first and then applies XOR: 0x811c9dc5 times the prime 0x01000193 gives
  // 0x050c5d1f in 32 bits, and XOR with 0x61 gives 0x050c5d7e. FNV-1a swaps the steps and would
  // give other ids.
  EXPECT_EQ(SoundIdFromName("a"), 0x050c5d7eu);
  EXPECT_EQ(SoundIdFromName("foobar"), 0x31f0b262u);
  EXPECT_EQ(SoundIdFromName("FooBar"), SoundIdFromName("foobar"));
}

TEST(SoundEngineStandIn, RecordsPostsBanksAndEmitters) {
  SoundEngine::Install(nullptr);
  SoundEngineStandIn* s = SoundEngine::StandIn();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SoundEngine::Get().PostEvent(7, 42), 1u);
  EXPECT_EQ(SoundEngine::Get().PostEvent(9, 43), 2u);
  ASSERT_EQ(s->posted().size(), 2u);
  EXPECT_EQ(s->posted()[1].eventId, 9u);
  EXPECT_EQ(s->posted()[1].emitterId, 43);
  uint32_t id = 0;
  EXPECT_EQ(s->LoadBank("Init", &id), ISoundEngine::kBankLoaded);
  EXPECT_EQ(id, SoundIdFromName("Init"));
  // Reset so that the next check proves the id is also written for a bank that is already loaded.
  id = 0;
  EXPECT_EQ(s->LoadBank("Init", &id), ISoundEngine::kBankAlreadyLoaded);
  EXPECT_EQ(id, SoundIdFromName("Init"));
  s->FailBank("Bad", ISoundEngine::kBankNotFound);
  EXPECT_EQ(s->LoadBank("Bad", &id), ISoundEngine::kBankNotFound);
  // The variable still held the id of "Init", so the zero was written by the failed load.
  EXPECT_EQ(id, 0u);
  // Attempts are recorded whatever their result, unlike banks(), which lists what is loaded.
  EXPECT_EQ(s->bankLoads(), (std::vector<std::string>{"Init", "Init", "Bad"}));
  EXPECT_TRUE(s->UnloadBank(SoundIdFromName("Init")));
  EXPECT_FALSE(s->UnloadBank(SoundIdFromName("Init")));
  EXPECT_TRUE(s->banks().empty());
  s->SetSwitch(3, 4, 42);
  s->SetSwitch(3, 5, 42);
  // The later value wins for the same group and emitter; emitter 43 was never set and has none.
  EXPECT_EQ(s->SwitchOf(3, 42), 5u);
  EXPECT_EQ(s->SwitchOf(3, 43), std::nullopt);
  s->SetRtpcValue(9, 0.5f, std::nullopt);
  s->SetRtpcValue(9, 1.5f, 42);
  EXPECT_EQ(s->parameters(), (std::vector<ParameterSetting>{{9, 0.5f, std::nullopt}, {9, 1.5f, 42}}));
  s->RegisterEmitter(5, "music");
  s->RegisterEmitter(5, "music");
  // Registering the same emitter twice leaves one entry.
  EXPECT_EQ(s->emitters(), std::vector<int64_t>{5});
  s->Clear();
  EXPECT_TRUE(s->posted().empty());
}

TEST(SoundEngineStandIn, PostsFromManyThreadsAreAllRecorded) {
  SoundEngine::Install(nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) SoundEngine::Get().PostEvent(static_cast<uint32_t>(t + 1), i);
    });
  }
  // Joining before reading makes sure that all 4 times 200 posts are in.
  for (auto& th : threads) th.join();
  auto posted = SoundEngine::StandIn()->posted();
  ASSERT_EQ(posted.size(), 800u);
  // Playing ids run from 1 to 800, so index 800 must exist. The ASSERT_LE below guards the
  // indexing.
  std::vector<bool> seen(801, false);
  for (auto& p : posted) {
    ASSERT_LE(p.playingId, 800u);
    EXPECT_FALSE(seen[p.playingId]);
    seen[p.playingId] = true;
  }
}

// A sound posted every frame over a long run: the journal keeps the latest posts and stays bounded.
TEST(SoundEngineStandIn, APostEveryFrameKeepsTheJournalBounded) {
  SoundEngine::Install(nullptr);
  SoundEngineStandIn* s = SoundEngine::StandIn();
  // About three times the limit of 65536, so old entries have to be dropped repeatedly.
  constexpr uint32_t kPosts = 200000;
  for (uint32_t i = 1; i <= kPosts; ++i) {
    SoundEngine::Get().PostEvent(i, 1);
    SoundEngine::Get().SetRtpcValue(5, static_cast<float>(i), std::nullopt);
  }
  const auto posted = s->posted();
  EXPECT_LE(posted.size(), 65536u);
  // The lower bound of 49152 allows old entries to be dropped in blocks of up to a quarter, but
  // not the whole journal at once.
  EXPECT_GE(posted.size(), 65536u * 3 / 4);
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted.back().eventId, kPosts) << "the latest post is kept";
  const auto parameters = s->parameters();
  EXPECT_LE(parameters.size(), 65536u);
  ASSERT_FALSE(parameters.empty());
  // A float holds 200000 exactly, so plain equality works.
  EXPECT_EQ(parameters.back().value, static_cast<float>(kPosts));
}

}  // namespace
}  // namespace kestrel::platform
