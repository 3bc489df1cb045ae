/*
 * Checks a dictionary that keeps a snapshot of its values and walks that snapshot instead of the
 * live map. The tests change the dictionary between walks, inside a walk and through failing
 * calls, then read the dirty flag, the snapshot size and the visited values. A change marks the
 * snapshot stale and the next ForEach rebuilds it, so a walk in progress keeps seeing the values
 * it began with. Walks of one container cannot nest.
 */
#include "core/SnapshotDictionary.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace kestrel {

namespace {

// An ordered map makes the enumeration order checkable.
using Dict = SnapshotDictionary<int, int, std::map<int, int>>;

// The walk rebuilds a stale snapshot, so calling this also leaves the dirty flag cleared.
std::vector<int> Visit(Dict& d) {
  std::vector<int> seen;
  d.ForEach([&](int v) { seen.push_back(v); });
  return seen;
}

TEST(SnapshotDictionary, NewContainerVisitsNothing) {
  Dict d;
  int calls = 0;
  d.ForEach([&](int) { ++calls; });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(d.SnapshotSize(), 0u);
  EXPECT_FALSE(d.IsDirty());
}

TEST(SnapshotDictionary, RebuildsOnlyAfterAChange) {
  Dict d(4);
  d.Add(3, 30);
  d.Add(1, 10);
  d.Add(2, 20);
  EXPECT_EQ(Visit(d), (std::vector<int>{10, 20, 30}));
  EXPECT_FALSE(d.IsDirty());
  const int* storage = nullptr;
  // The address of the first visited value identifies the snapshot's storage. The action takes a
  // reference because a by-value parameter would give the address of a copy.
  d.ForEach([&](const int& v) { if (!storage) storage = &v; });
  EXPECT_EQ(Visit(d), (std::vector<int>{10, 20, 30}));
  const int* again = nullptr;
  d.ForEach([&](const int& v) { if (!again) again = &v; });
  EXPECT_EQ(storage, again);  // same snapshot storage, no rebuild
  size_t capacity = d.SnapshotCapacity();
  d.SetItem(2, 21);
  EXPECT_TRUE(d.IsDirty());
  EXPECT_EQ(d.SnapshotSize(), 0u);  // dropped at once outside a walk
  EXPECT_EQ(Visit(d), (std::vector<int>{10, 21, 30}));
  // Dropping the snapshot empties it but keeps its allocation, which is enough for the same three
  // values.
  EXPECT_EQ(d.SnapshotCapacity(), capacity);
}

TEST(SnapshotDictionary, ChangesDuringWalkShowInTheNextWalk) {
  Dict d;
  d.Add(1, 10);
  d.Add(2, 20);
  d.Add(3, 30);
  std::vector<int> seen;
  d.ForEach([&](int v) {
    seen.push_back(v);
    if (v == 10) d.Remove(1);    // the visited entry itself
    if (v == 10) d.Remove(3);    // a later one: still visited from the snapshot
    if (v == 20) d.Add(4, 40);   // not visited in this walk
  });
  EXPECT_EQ(seen, (std::vector<int>{10, 20, 30}));
  EXPECT_TRUE(d.IsDirty());
  EXPECT_EQ(Visit(d), (std::vector<int>{20, 40}));
}

TEST(SnapshotDictionary, ClearInsideWalkFinishesOldSnapshot) {
  Dict d;
  d.Add(1, 10);
  d.Add(2, 20);
  std::vector<int> seen;
  d.ForEach([&](int v) {
    seen.push_back(v);
    d.Clear();
  });
  EXPECT_EQ(seen, (std::vector<int>{10, 20}));
  EXPECT_EQ(d.GetCount(), 0);
  EXPECT_TRUE(Visit(d).empty());
}

TEST(SnapshotDictionary, NestedWalkIsAnErrorAndOuterWalkGoesOn) {
  Dict d;
  d.Add(1, 10);
  d.Add(2, 20);
  int nestedErrors = 0;
  std::vector<int> seen;
  d.ForEach([&](int v) {
    seen.push_back(v);
    // Caught inside the action, since an exception that left it would end the outer walk too. The
    // action runs for 10 and for 20, hence two errors.
    try {
      d.ForEach([](int) {});
    } catch (const InvalidOperationError&) {
      ++nestedErrors;
    }
  });
  EXPECT_EQ(nestedErrors, 2);
  EXPECT_EQ(seen, (std::vector<int>{10, 20}));

  // another container may be walked from inside an action
  Dict other;
  other.Add(5, 50);
  int inner = 0;
  d.ForEach([&](int) { other.ForEach([&](int) { ++inner; }); });
  EXPECT_EQ(inner, 2);
}

TEST(SnapshotDictionary, ThrowingActionLeavesContainerUsable) {
  Dict d;
  d.Add(1, 10);
  d.Add(2, 20);
  EXPECT_THROW(d.ForEach([&](int v) {
    // The change comes before the throw, so the snapshot is stale when the walk unwinds, and the
    // cleanup must drop it as well as end the iterating state.
    d.Add(3, 30);
    if (v == 10) throw std::runtime_error("boom");
  }),
               std::runtime_error);
  EXPECT_FALSE(d.IsIterating());
  EXPECT_EQ(d.SnapshotSize(), 0u);  // stale snapshot dropped
  EXPECT_EQ(Visit(d), (std::vector<int>{10, 20, 30}));
}

TEST(SnapshotDictionary, ErrorsOfTheDictionaryLeaveItUnchanged) {
  Dict d;
  d.Add(1, 10);
  // Builds the snapshot, so a dirty flag seen later can come only from the calls below.
  Visit(d);
  EXPECT_THROW(d.Add(1, 11), DuplicateKeyError);
  EXPECT_THROW(d.GetItem(9), KeyNotFoundError);
  EXPECT_FALSE(d.IsDirty());
  EXPECT_EQ(d.GetItem(1), 10);
  EXPECT_FALSE(d.Remove(9));
  EXPECT_TRUE(d.IsDirty());  // even an absent key marks the snapshot stale
  // Starts at a nonzero value, so the 0 below shows that a miss overwrites the output.
  int v = -1;
  EXPECT_FALSE(d.TryGetValue(9, v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(d.TryGetValue(1, v));
  EXPECT_EQ(v, 10);
  EXPECT_TRUE(d.ContainsKey(1));
  EXPECT_THROW(d.ForEach(std::function<void(int)>()), ArgumentNullError);
}

TEST(SnapshotDictionary, AdoptedDictionaryIsVisitedByFirstWalk) {
  Dict d(std::map<int, int>{{1, 10}, {2, 20}}, 0);
  EXPECT_TRUE(d.IsDirty());
  EXPECT_EQ(d.GetCount(), 2);
  EXPECT_EQ(Visit(d), (std::vector<int>{10, 20}));
}

}  // namespace
}  // namespace kestrel
