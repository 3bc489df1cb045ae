/*
 * Tests small helpers against hand-computed values: animation mixer weights, bounded lookups,
 * pooled array growth and a pair of local poses. The mixer tests build a mixer from a list of
 * weights, change it and read the weights back as a list. They compare floats exactly, so even a
 * reordering of the arithmetic in the helpers can make them fail. The array growth test also looks
 * at the shared int pool.
 */
#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "core/ArrayUtil.h"
#include "core/LocalPosePair.h"
#include "core/MathUtil.h"
#include "core/PlayableWeightUtil.h"
#include "engine/EngineFixture.h"
#include "engine/Playable.h"

namespace kestrel {
namespace {

using engine::AnimationMixerPlayable;
using engine::PlayableGraph;

class MixerWeightsTest : public ::testing::Test {
 protected:
  AnimationMixerPlayable Mixer(std::vector<float> weights) {
    auto m = AnimationMixerPlayable::Create(graph, static_cast<int>(weights.size()));
    for (size_t i = 0; i < weights.size(); ++i) m.SetInputWeight(static_cast<int>(i), weights[i]);
    return m;
  }
  std::vector<float> Weights(const AnimationMixerPlayable& m) {
    std::vector<float> w;
    for (int i = 0; i < m.GetInputCount(); ++i) w.push_back(m.GetInputWeight(i));
    return w;
  }
  // The mixers are created in this graph, so it is destroyed after the checks.
  void TearDown() override { graph.Destroy(); }
  PlayableGraph graph = PlayableGraph::Create();
};

TEST_F(MixerWeightsTest, SetWeightExclusiveKeepsTheSumAtOne) {
  auto m = Mixer({0.5f, 0.5f});
  // The result tells whether anything changed, so repeating the same call below returns false.
  EXPECT_TRUE(PlayableWeightUtil::SetWeightExclusive(m, 0, false, 1.0f));
  EXPECT_EQ(Weights(m), (std::vector<float>{1.0f, 0.0f}));
  EXPECT_FALSE(PlayableWeightUtil::SetWeightExclusive(m, 0, false, 1.0f));

  auto k = Mixer({0.25f, 0.25f, 0.5f});
  // With the third argument true the weight can only go up: the requested 0.125 is below the
  // current 0.25, so 0.25 stays.
  EXPECT_FALSE(PlayableWeightUtil::SetWeightExclusive(k, 0, true, 0.125f));  // raised to 0.25, unchanged
  EXPECT_EQ(Weights(k), (std::vector<float>{0.25f, 0.25f, 0.5f}));
  // The others sum to 0.75 and must share the remaining 0.5, so they are scaled by 2/3: 0.25
  // becomes 1/6 and 0.5 becomes 1/3.
  EXPECT_TRUE(PlayableWeightUtil::SetWeightExclusive(k, 1, false, 0.5f));
  EXPECT_EQ(Weights(k), (std::vector<float>{1.0f / 6, 0.5f, 1.0f / 3}));

  auto lone = Mixer({0.0f, 0.0f});  // the others sum to 0: only the one input changes
  // There is nothing to scale, and dividing by the sum of 0 must be avoided, so the total stays at
  // 0.5 here.
  EXPECT_TRUE(PlayableWeightUtil::SetWeightExclusive(lone, 1, false, 0.5f));
  EXPECT_EQ(Weights(lone), (std::vector<float>{0.0f, 0.5f}));
}

TEST_F(MixerWeightsTest, NormalizeScalesToTheTotal) {
  auto m = Mixer({1.0f, 3.0f});
  // The sum is 4, so a total of 2 scales both weights by 0.5 and keeps their ratio.
  PlayableWeightUtil::Normalize(m, 2.0f);
  EXPECT_EQ(Weights(m), (std::vector<float>{0.5f, 1.5f}));
  // After scaling to 0 the ratio is lost, which is why the next call cannot bring the weights
  // back.
  PlayableWeightUtil::Normalize(m, 0.0f);
  EXPECT_EQ(Weights(m), (std::vector<float>{0.0f, 0.0f}));
  PlayableWeightUtil::Normalize(m, 1.0f);  // zero sum: unchanged
  EXPECT_EQ(Weights(m), (std::vector<float>{0.0f, 0.0f}));
}

TEST(BoundedLookupTest, TryGetAtAndIndexOfInRange) {
  std::vector<int> a{4, 5, 6};
  int v = 9;
  EXPECT_FALSE(ArrayUtil::TryGetAt(a, 3, v));
  // A failed lookup overwrites the output with the default value; the earlier 9 does not survive.
  EXPECT_EQ(v, 0);
  // The element type is spelled out because it cannot be deduced from nullptr.
  EXPECT_FALSE(ArrayUtil::TryGetAt<int>(nullptr, 0, v));
  EXPECT_FALSE(ArrayUtil::TryGetAt(a, -1, v));
  EXPECT_TRUE(ArrayUtil::TryGetAt(a, 2, v));
  EXPECT_EQ(v, 6);

  std::vector<int> list{1, 2, 3, 2, 1};
  EXPECT_EQ(SequenceUtil::IndexOfInRange(list, 2, 0, 5), 1);
  // The result is an index into the whole list, not into the range: searching from 2 finds the
  // second 2 at index 3. Bounds beyond either end, like 99 here and -4 below, are tolerated.
  EXPECT_EQ(SequenceUtil::IndexOfInRange(list, 2, 2, 99), 3);
  EXPECT_EQ(SequenceUtil::IndexOfInRange(list, 2, 5, 2), -1);
  EXPECT_EQ(SequenceUtil::IndexOfInRange(list, 1, -4, 1), 0);
  EXPECT_EQ(SequenceUtil::IndexOfInRange(list, 7, 0, 5), -1);
}

TEST(BoundedLookupTest, AnyStopsAtTheFirstMatch) {
  std::list<int> seq{1, 2, 3, 4};
  int seen = 0;
  EXPECT_TRUE(EnumerableUtil::Any(&seq, [&](int x) { ++seen; return x == 2; }));
  EXPECT_EQ(seen, 2);
  EXPECT_FALSE(EnumerableUtil::Any(&seq, [](int x) { return x > 9; }));
  // A null sequence is an error, not an empty sequence. The cast gives the null a type from which
  // the template can be deduced.
  EXPECT_THROW(EnumerableUtil::Any(static_cast<std::list<int>*>(nullptr), [](int) { return true; }),
               NullReferenceError);
}

TEST(BoundedLookupTest, EnsureSlotGrowsFromThePoolKeepingUsedElements) {
  std::vector<int> params = ArrayPool::Rent<int>(32);
  for (int i = 0; i < 32; ++i) params[i] = i + 1;
  int used = 10;
  ArrayUtil::EnsureSlot(params, used, 5, 0);  // already in use
  EXPECT_EQ(used, 10);
  // Slot 40 needs 41 elements and the array has 32, so a larger one is rented. Just the 10 used
  // elements are copied.
  ArrayUtil::EnsureSlot(params, used, 40, 12);
  EXPECT_EQ(used, 41);
  ASSERT_GE(params.size(), 41u);
  EXPECT_EQ(params.size(), 64u);  // rounded up by the pool
  for (int i = 0; i < 10; ++i) EXPECT_EQ(params[i], i + 1);
  // The old array held 11 to 32 in slots 10 to 31. They were not in use, so they must not reappear
  // in the new array.
  for (size_t i = 10; i < params.size(); ++i) EXPECT_EQ(params[i], 0) << i;
  // This also requires that the int pool holds no other array at this point.
  EXPECT_EQ(ArrayPoolOf<int>::GetInstance().Count(), 1u);  // the old array went back
  ArrayUtil::EnsureSlot(params, used, 50, 12);  // fits: only the used count grows
  EXPECT_EQ(used, 51);
}

TEST(LocalPosePairTest, AppliesRelativeAndStoredPoses) {
  engine::Player player(std::make_shared<engine::ManualClock>());
  using engine::Matrix4x4;
  using engine::Quaternion;
  using engine::Vector3;
  LocalPosePair pair;
  pair.first = engine::GameObject::Create("first")->transform();
  pair.second = engine::GameObject::Create("second")->transform();
  pair.firstStored = Matrix4x4::Translate(Vector3(0, 1, 0));
  pair.target = Matrix4x4::Translate(Vector3(5, 0, 0));
  Matrix4x4 m = Matrix4x4::TRS(Vector3(1, 0, 0), Quaternion::Euler(0, 90, 0), Vector3(2, 2, 2));
  // The first transform receives m * firstStored and the second target * inverse(m). The first
  // position is (1, 2, 0): the stored offset of 1 along y is doubled by the scale, then moved by 1
  // along x.
  pair.ApplyRelative(m);
  Matrix4x4 s = m * pair.firstStored;
  EXPECT_EQ(pair.first->localPosition(), Vector3(s.GetColumn(3).x, s.GetColumn(3).y, s.GetColumn(3).z));
  EXPECT_EQ(pair.first->localScale(), Vector3(2, 2, 2));
  Matrix4x4 r = pair.target * m.inverse();
  EXPECT_EQ(pair.second->localPosition(), Vector3(r.GetColumn(3).x, r.GetColumn(3).y, r.GetColumn(3).z));
  // Inverting m turns its scale of 2 into 0.5.
  EXPECT_NEAR(pair.second->localScale().x, 0.5f, 1e-5);

  pair.secondStored = Matrix4x4::Translate(Vector3(0, 0, 7));
  // Writes both stored matrices as they are. The first transform returning to (0, 1, 0) shows that
  // ApplyRelative did not alter its stored pose.
  pair.ApplyStored();
  EXPECT_EQ(pair.second->localPosition(), Vector3(0, 0, 7));
  EXPECT_EQ(pair.first->localPosition(), Vector3(0, 1, 0));
}

}  // namespace
}  // namespace kestrel
