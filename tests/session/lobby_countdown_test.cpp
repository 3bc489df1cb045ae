// The lobby countdown's text: minutes and seconds, padded, and empty once it ends.

#include "session/LobbyCountdown.h"

#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/GameObject.h"

namespace kestrel::session {
namespace {

class CountdownTextTest : public engine::testing::EngineTest {
 protected:
  // The remaining time lives in a singleton, so it is set to zero to keep a countdown from running
  // on into the next test.
  ~CountdownTextTest() override { LobbyCountdownData::GetInstance().SetRemaining(0); }
};

TEST_F(CountdownTextTest, ItShowsMinutesAndSecondsAndNothingAtTheEnd) {
  auto go = engine::GameObject::Create("Countdown");
  auto text = go->AddComponent<engine::Text>();
  text->SetText("old");
  auto countdown = go->AddComponent<CountdownText>();
  Frame();
  EXPECT_EQ(text->text(), "") << "no countdown: cleared";
  EXPECT_EQ(countdown->GetLastShownSeconds(), 0);

  LobbyCountdownData::GetInstance().SetRemaining(65.5f);
  Frame();
  // The fraction is dropped: 65 whole seconds are 1 minute and 5 seconds. Four one-second frames
  // later 61 are left.
  EXPECT_EQ(text->text(), "01:05");
  for (int i = 0; i < 4; ++i) Frame(1.0);
  EXPECT_EQ(text->text(), "01:01");
  // Seventy seconds are more than the 61 left, so this also checks that the countdown stops at
  // zero.
  for (int i = 0; i < 70; ++i) Frame(1.0);
  EXPECT_EQ(text->text(), "") << "at 0 the text goes";
  EXPECT_EQ(countdown->GetLastShownSeconds(), 0);
}

}  // namespace
}  // namespace kestrel::session
