/*
 * Feeds the quick message bytes of a client's player to the server side and checks who gets the
 * line and who answers. A byte is first turned into a message id by taking off a fixed offset; one
 * below the offset is refused. An accepted line is relayed to the sender's mates, and the first
 * simulated mate answers with the same id, once for the life of the object.
 */
#include <gtest/gtest.h>

#include "net/battle/messages/messages_world.gen.h"
#include "support/LogCapture.h"
#include "peers/PeerQuickMessages.h"

namespace kestrel::peers {
namespace {

constexpr uint8_t kClient = 1;

// The client on side 1 with two simulated mates; three opponents.
const std::vector<PeerQuickMessages::Mate> kPlayers = {
    {kClient, 1, false}, {4, 2, true}, {2, 1, true}, {5, 2, true}, {3, 1, true}, {6, 2, true}};

TEST(PeerQuickMessages, TheSendersMatesGetItsLineAndTheFirstSimulatedMateAnswersOnceAMatch) {
  PeerQuickMessages quick;
  const PeerQuickMessages::Messages first = quick.Take(PeerQuickMessages::kByteOffset + 2, kClient, 1, kPlayers);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(first[0]->Id(), net::BattleMessage671::MessageId);
  const auto& line = static_cast<const net::BattleMessage671&>(*first[0]).Data;
  EXPECT_EQ(line.Field1.value, 2) << "the first mate of the sender's side, not the sender, not an opponent";
  EXPECT_EQ(line.Field2.value, 2) << "the message id, the byte less its offset";
  EXPECT_EQ(quick.LastId(), 2);

  // The second byte is still taken and relayed; only the answer is used up.
  EXPECT_TRUE(quick.Take(PeerQuickMessages::kByteOffset, kClient, 1, kPlayers).empty()) << "one answer a match";
  // A byte equal to the offset gives id 0, a real id, unlike the empty value that means no byte
  // has been taken.
  EXPECT_EQ(quick.LastId(), 0);
  EXPECT_EQ(quick.GetCounts().taken, 2);
  EXPECT_EQ(quick.GetCounts().relayed, 4) << "two mates, twice";
  EXPECT_EQ(quick.GetCounts().answered, 1);
}

TEST(PeerQuickMessages, AByteBelowTheOffsetIsRefusedAndALoneSenderGetsNoAnswer) {
  kestrel::testing::LogCapture log;
  PeerQuickMessages quick;
  // The refusal logs one error and leaves both the taken count and the last id untouched.
  EXPECT_TRUE(quick.Take(PeerQuickMessages::kByteOffset - 1, kClient, 1, kPlayers).empty());
  EXPECT_EQ(quick.GetCounts().refused, 1);
  EXPECT_EQ(quick.GetCounts().taken, 0);
  EXPECT_FALSE(quick.LastId().has_value());
  EXPECT_EQ(log.Count(engine::LogType::Error), 1u);

  // Nobody else on the sender's side: nothing to relay, nobody to answer.
  EXPECT_TRUE(quick.Take(PeerQuickMessages::kByteOffset + 1, kClient, 1, {{kClient, 1, false}, {4, 2, true}}).empty());
  EXPECT_EQ(quick.GetCounts().relayed, 0);
  EXPECT_EQ(quick.GetCounts().answered, 0);
}

}  // namespace
}  // namespace kestrel::peers
