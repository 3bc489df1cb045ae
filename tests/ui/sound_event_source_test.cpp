#include "ui/SoundEventSource.h"

#include <gtest/gtest.h>

#include "UiTestBase.h"

namespace kestrel::ui {
namespace {

class SoundEventSourceTest : public testing::UiTestBase {};

TEST_F(SoundEventSourceTest, TheEventIsPostedOnItsOwnObject) {
  engine::Ref<engine::GameObject> go = engine::GameObject::Create("Animated");
  auto source = go->AddComponent<SoundEventSource>();
  source->Play("Play_Footstep");
  auto posted = platform::SoundEngine::StandIn()->posted();
  ASSERT_EQ(posted.size(), 1u);
  // The ID is worked out from the lower-case name although the played one has capitals, so case
  // must not change an ID.
  EXPECT_EQ(posted[0].eventId, platform::SoundIdFromName("play_footstep"));
  EXPECT_EQ(posted[0].emitterId, go->GetInstanceID());
}

}  // namespace
}  // namespace kestrel::ui
