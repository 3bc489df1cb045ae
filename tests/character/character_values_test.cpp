// The character's small values and the count arithmetic.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "character/core/BindableValue.h"
#include "character/core/CharacterValues.h"

namespace kestrel::character {
namespace {

// The key holds the second id in the upper 16 bits and the first in the lower: (1, 2) gives 2 *
// 65536 + 1 = 0x20001. The second id therefore decides the order, and the first only breaks ties.
TEST(CharacterValues, IdPairsCompareByTheirKey) {
  EXPECT_TRUE(IdPair::Empty == IdPair(0, 0));
  EXPECT_EQ(IdPair::Empty.GetHashCode(), 0);
  // 3 * 397 is 1191, and 1191 ^ 5 is 1186. The first id is multiplied, so swapped pairs do not
  // simply share a hash.
  EXPECT_EQ(IdPair(3, 5).GetHashCode(), (3 * 397) ^ 5);
  EXPECT_FALSE(IdPair(1, 2) == IdPair(2, 1));
  EXPECT_EQ(IdPair(1, 2).Key(), 0x20001);
  EXPECT_FALSE(IdPair(1, 2) < IdPair(2, 1)) << "0x20001 is above 0x10002";
  EXPECT_TRUE(IdPair(2, 1) < IdPair(1, 2));
  EXPECT_TRUE(IdPair(1, 2) >= IdPair(1, 2));
  // Any pair sorts after an empty value. A value of another type has no order and throws, while
  // Equals answers false for both.
  EXPECT_EQ(IdPair(1, 2).CompareTo(std::any()), 1);
  EXPECT_EQ(IdPair(1, 2).CompareTo(std::any(IdPair(1, 2))), 0);
  EXPECT_THROW(IdPair(1, 2).CompareTo(std::any(7)), std::invalid_argument);
  EXPECT_FALSE(IdPair(1, 2).Equals(std::any(7)));
  EXPECT_FALSE(IdPair(1, 2).Equals(std::any()));
  EXPECT_TRUE(IdPair(1, 2).Equals(std::any(IdPair(1, 2))));
  net::BattleData10 wire;
  // The largest 16-bit value: if it were sign-extended it would become -1 and no longer match
  // 65535.
  wire.Field1 = 0xFFFF;
  wire.Field2 = 7;
  EXPECT_TRUE(IdPair::FromRecord(wire) == IdPair(0xFFFF, 7)) << "zero-extended";
}

TEST(CharacterValues, PairsAndPoseDeltas) {
  battle::FloatPair p;
  p.Set(2.0f, 0.5f);
  EXPECT_FLOAT_EQ(p.GetProduct(), 1.0f);
  EXPECT_EQ(ActionParamDefaults::Default, (battle::FloatPair{86400.0f, 1.0f}));

  PoseDelta d;
  d.Duration = 0.25f;
  d.Rotation = engine::Quaternion(0, 1, 0, 0);
  // Only the duration and the rotation were set, so only Field1 and Field8 may be filled. A part
  // that was not set must stay absent in the message.
  const net::NetPoseDelta m = PoseDelta::ToNetPoseDelta(d);
  EXPECT_FLOAT_EQ(m.Field1, 0.25f);
  ASSERT_TRUE(m.Field8.has_value());
  EXPECT_FLOAT_EQ(m.Field8->Y, 1);
  EXPECT_FALSE(m.Field2 || m.Field3 || m.Field4 || m.Field5 || m.Field6 || m.Field7 || m.Field9 || m.Field10 ||
               m.Field11);
  d.Reset();
  EXPECT_FALSE(d.Rotation.has_value());
  EXPECT_EQ(d.Duration, 0);
}

// A count of -1 absorbs the arithmetic: whichever operand is negative, the result is -1, even for
// Add(3, -2). Otherwise subtraction stops at 0, so 2 - 5 gives 0 and never a false -1, and Add
// stops at the largest int and does not wrap round to a negative count.
TEST(CharacterValues, CountArithmetic) {
  using namespace counts;
  struct Case {
    int32_t got, want;
  } cases[] = {
      {Add(-1, 5), -1},          {Add(3, -2), -1},          {Add(3, 4), 7},
      {Subtract(2, 5), 0},       {Subtract(-1, 5), -1},     {Subtract(2, -1), -1},
      {AddCounts(-1, 3), -1},    {AddCounts(3, -1), -1},    {AddCounts(3, 4), 7},
      {SubtractCounts(3, 4), 0}, {SubtractCounts(5, -1), -1}, {IntMinusCount(-5, 3), -1},
      {IntMinusCount(30, -1), -1}, {IntMinusCount(30, 12), 18}, {Add(0x7FFFFFFF, 1), 0x7FFFFFFF},
  };
  // The results were computed when the table was built, so the index is what leads from a failure
  // back to its row.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << i;
  // -1 ranks above every finite count but not above itself.
  EXPECT_TRUE(Greater(-1, 100));
  EXPECT_FALSE(Greater(-1, -1));
  EXPECT_FALSE(Greater(100, -1));
  EXPECT_TRUE(Greater(3, 2));
  // The end of the window belongs to it.
  EXPECT_TRUE(TimeWindow({1, 2}).Contains(2));
  EXPECT_FALSE(TimeWindow({1, 2}).Contains(2.5f));
}

}  // namespace
}  // namespace kestrel::character

namespace kestrel::character {
namespace {

TEST(BindableValue, ALateConsumerGetsTheLastValue) {
  BindableValue<int, int> value(1);
  value.Set(5);  // nothing bound: stored only
  // An end raised with nobody bound is lost, unlike the value: the consumer bound below hears
  // "value 5" at once but no earlier "end".
  value.RaiseEnd();
  std::vector<std::string> heard;
  value.Bind([&](const int& v) { heard.push_back("value " + std::to_string(v)); },
             [&](const int& e) { heard.push_back("event " + std::to_string(e)); }, [&] { heard.push_back("end"); });
  value.Set(6);
  value.RaiseEvent(9);
  value.RaiseEnd();
  EXPECT_EQ(heard, (std::vector<std::string>{"value 5", "value 6", "event 9", "end"}));
  // Binding passes on the stored value, so this checks that an empty handler is skipped. Get gives
  // 6 because the event with 9 did not touch the value.
  value.Bind(nullptr, nullptr, nullptr);  // stores again, calls nothing
  EXPECT_EQ(value.Get(), 6);

  // A new channel marks its status as initial and leaves the health empty, so a consumer can tell
  // "not known yet" from a health of 0.
  auto channel = CreateStatusChannel();
  EXPECT_TRUE(channel->Get().Initial);
  EXPECT_FALSE(channel->Get().Health.has_value());
}

}  // namespace
}  // namespace kestrel::character
