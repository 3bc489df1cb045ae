/*
 * Checks a pool that keeps released objects apart by type and hands them out again as they were.
 * Get constructs an object when none of that type is held, and Release takes ownership. The second
 * test shares one pool between two threads.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "net/lobby/LobbyMessagePool.h"

namespace kestrel::net {
namespace {

struct Roster {
  std::vector<int> ids;
};
struct Note {
  std::string text;
};

TEST(LobbyTypedPoolTest, ReleasedObjectComesBackUnchangedAndTypesStayApart) {
  LobbyMessagePool pool;
  auto fresh = pool.Get<Roster>();
  ASSERT_TRUE(fresh) << "a type never released is constructed";
  fresh->ids = {4, 5};
  // The raw pointer outlives the move into the pool, so the later Get can be shown to return the
  // very same object.
  Roster* kept = fresh.get();
  pool.Release(std::move(fresh));
  EXPECT_EQ(pool.HeldCount(typeid(Roster)), 1);

  auto note = pool.Get<Note>();
  ASSERT_TRUE(note);
  EXPECT_EQ(pool.HeldCount(typeid(Roster)), 1) << "another type does not take the roster";

  auto again = pool.Get<Roster>();
  EXPECT_EQ(again.get(), kept);
  EXPECT_EQ(again->ids, (std::vector<int>{4, 5})) << "not reset";
  EXPECT_EQ(pool.HeldCount(typeid(Roster)), 0);

  pool.Release(std::unique_ptr<Roster>());
  EXPECT_EQ(pool.HeldCount(typeid(Roster)), 0) << "null is not kept";
  EXPECT_TRUE(pool.Get<Roster>());

  // Last released comes out first; ClearAll forgets everything.
  auto a = std::make_unique<Note>(Note{"a"});
  auto b = std::make_unique<Note>(Note{"b"});
  pool.Release(std::move(a));
  pool.Release(std::move(b));
  EXPECT_EQ(pool.Get<Note>()->text, "b");
  // The "b" note was taken and destroyed, so "a" is the one still held; after the clear, Get has
  // to construct a new note.
  pool.ClearAll();
  EXPECT_EQ(pool.HeldCount(typeid(Note)), 0);
  EXPECT_EQ(pool.Get<Note>()->text, "");
}

TEST(LobbyTypedPoolTest, GetAndReleaseFromTwoThreadsLoseNothing) {
  LobbyMessagePool pool;
  constexpr int kRounds = 2000;
  auto worker = [&] {
    for (int i = 0; i < kRounds; ++i) {
      auto r = pool.Get<Roster>();
      r->ids.assign(1, i);
      pool.Release(std::move(r));
    }
  };
  std::thread t1(worker), t2(worker);
  t1.join();
  t2.join();
  // Each worker holds one roster at a time, so two at most are ever constructed. The count is 1 if
  // the threads never overlapped in holding one.
  int held = pool.HeldCount(typeid(Roster));
  EXPECT_GE(held, 1);
  EXPECT_LE(held, 2);
}

}  // namespace
}  // namespace kestrel::net
