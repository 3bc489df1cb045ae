// The status board of a battle object, stamped with the running session's time.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "battle/buffs/StatusBoard.h"
#include "battle/BattleFixture.h"
#include "core/ListPool.h"

namespace kestrel::battle {
namespace {

// Change times are read from the session clock, so each test sets that clock itself before writing
// a value.
class StatusBoardTest : public testing::BattleFixture {
 protected:
  void SetNow(float t) { Session().GetClock().SetTime(t); }
  StatusBoard board;
  std::vector<float> seen;
};

// Notification and time stamp follow different rules. The second write of 2 at time 14 calls the
// listener again but leaves the stamp at 12.5; the write of 4 moves it to 14.
TEST_F(StatusBoardTest, EveryWriteNotifiesOnlyAChangeStamps) {
  StatusBoard::Listener listener = [this](const float& v) { seen.push_back(v); };
  board.AddListener(3, listener);
  board.AddListener(3, listener);  // equal: once
  SetNow(12.5f);
  board.SetValue(3, 2);
  SetNow(14);
  board.SetValue(3, 2);
  EXPECT_EQ(seen, (std::vector<float>{2, 2}));
  EXPECT_FLOAT_EQ(board.GetChangeTime(3), 12.5f);
  board.SetValue(3, 4);
  EXPECT_FLOAT_EQ(board.GetChangeTime(3), 14);
  EXPECT_FLOAT_EQ(board.GetValue(3, 0), 4);

  EXPECT_FLOAT_EQ(board.GetValue(StatusBoard::kUnsetFlag, 1), 1) << "a fresh key reads its default";
  EXPECT_FLOAT_EQ(board.GetChangeTime(StatusBoard::kUnsetFlag), 0);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  board.SetValue(9, nan);
  SetNow(20);
  board.SetValue(9, nan);
  EXPECT_FLOAT_EQ(board.GetChangeTime(9), 20) << "NaN never equals: it always re-stamps";
}

TEST_F(StatusBoardTest, ACallbackAddedDuringANotificationRunsInThatPass) {
  StatusBoard::Listener late = [this](const float& v) { seen.push_back(v * 10); };
  StatusBoard::Listener first = [&](const float& v) {
    seen.push_back(v);
    // Adds to the list that is being walked at this moment. The walk has to cope with the list
    // growing: the new listener sees the same value and records 1 * 10.
    board.AddListener(7, late);
  };
  board.AddListener(7, first);
  board.SetValue(7, 1);
  EXPECT_EQ(seen, (std::vector<float>{1, 10}));
  board.RemoveListener(7, first);
  // Removing a listener twice, or from a key that has none, changes nothing. The one left on key 7
  // is late.
  board.RemoveListener(7, first);
  board.RemoveListener(8, late);
  EXPECT_EQ(board.ListenerCount(7), 1);
}

TEST_F(StatusBoardTest, EmptiedListsGoBackToThePool) {
  auto& pool = TypePool<std::vector<StatusBoard::Listener>>::GetInstance();
  StatusBoard::Listener a = [](const float&) {};
  StatusBoard::Listener b = [](const float&) {};
  board.AddListener(41, a);
  // Measured after the first add, which has already taken a list for key 41. The second listener
  // shares that list, so the pool grows by one when the last of the two leaves.
  const size_t idle = pool.Count();
  board.AddListener(41, b);
  board.RemoveListener(41, a);
  EXPECT_EQ(board.ListenerCount(41), 1);
  board.RemoveListener(41, b);
  EXPECT_EQ(board.ListenerCount(41), 0);
  EXPECT_EQ(pool.Count(), idle + 1);
  board.AddListener(41, a);
  EXPECT_EQ(pool.Count(), idle) << "a later listener takes a list from the pool";
  // Dispose returns lists that still hold listeners, and the board can be read afterwards: key 3
  // gives the default passed in.
  board.Dispose();
  EXPECT_EQ(pool.Count(), idle + 1);
  EXPECT_FLOAT_EQ(board.GetValue(3, -1), -1);
}

}  // namespace
}  // namespace kestrel::battle
