#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "ui/ViewIds.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

using SoundCues = UiTestBase;

TEST_F(SoundCues, CuesPostTheirIdsOnTheMusicEmitter) {
  SoundCuePlayer::Play(7);
  SoundCuePlayer::Play(1);
  SoundCuePlayer::Play(25);
  EXPECT_EQ(PostedIds(), (std::vector<uint32_t>{253131717u, 3913596264u, 4142694713u}));
  for (auto& p : platform::SoundEngine::StandIn()->posted()) EXPECT_EQ(p.emitterId, emitter->GetInstanceID());
  EXPECT_EQ(SoundCueTable::Table().size(), 26u);
}

TEST_F(SoundCues, MissingCuesAndNoSoundPostNothing) {
  // Cue 26 is just past the last playable cue, 25. Cue 0 is silent too, and so is the raw event id
  // 0 posted below.
  for (int cue : {0, 26, -1, 1000}) SoundCuePlayer::Play(cue);
  EXPECT_EQ(SoundCueTable::GetEventId(26), SoundCueTable::NoSound);
  UiAudio::PostEventById(0);
  EXPECT_TRUE(PostedIds().empty());
}

TEST_F(SoundCues, ButtonPlaysItsOwnCue) {
  auto button = Child("Button")->AddComponent<SoundCueButton>();
  EXPECT_EQ(button->Cue, 1);
  // The cue is read when the button plays, so a change made after the component was added takes
  // effect.
  button->Cue = 13;
  button->Play();
  EXPECT_EQ(PostedIds(), std::vector<uint32_t>{3215862121u});
}

TEST_F(SoundCues, NamesPostTheirLowerCaseHash) {
  UiAudio::PostEvent("Play_UI_Click");
  UiAudio::PostEventById(12345);
  // A name is hashed in lower case, so its spelling in capitals does not matter; a numeric id goes
  // through unchanged.
  EXPECT_EQ(PostedIds(), (std::vector<uint32_t>{platform::SoundIdFromName("play_ui_click"), 12345u}));
}

TEST_F(SoundCues, SwitchOffSkipsEveryPost) {
  bool on = false;
  AudioHelper::SetSoundSwitch([&] { return on; });
  SoundCuePlayer::Play(7);
  UiAudio::PostEvent("x");
  EXPECT_TRUE(PostedIds().empty());
  // The switch is a function asked at the time of a post, so changing the variable is enough and
  // nothing has to be set again.
  on = true;
  SoundCuePlayer::Play(7);
  EXPECT_EQ(PostedIds().size(), 1u);
}

TEST_F(SoundCues, MissingEmitterIsLoggedNotPosted) {
  kestrel::testing::LogCapture log;
  // The emitter is destroyed before the cue plays, so the post finds no target: one error is
  // logged and nothing is thrown.
  engine::Object::DestroyImmediate(emitter);
  SoundCuePlayer::Play(7);
  EXPECT_TRUE(PostedIds().empty());
  EXPECT_EQ(log.Errors(), 1u);
}

TEST(ViewIdsTable, NoViewFirstThenZeroToFortySeven) {
  EXPECT_EQ(ViewIds::All.size(), 49u);
  EXPECT_EQ(ViewIds::All.front(), ViewIds::None);
  EXPECT_EQ(ViewIds::None, -1);
  EXPECT_EQ(ViewIds::All.back(), 47);
  // The count is 1 + 48: no view at -1, then 0 to 47. Comparing neighbours from index 1 also
  // covers the step from -1 to 0, so gaps and duplicates both fail.
  for (size_t i = 1; i < ViewIds::All.size(); ++i) EXPECT_EQ(ViewIds::All[i], ViewIds::All[i - 1] + 1);
}

}  // namespace
}  // namespace kestrel::ui::testing
