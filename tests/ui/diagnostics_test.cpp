// The frame sampler's rings and colours, and outline normals baked into colours.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/Renderer.h"
#include "support/LogCapture.h"
#include "ui/misc/FrameSampler.h"
#include "ui/misc/OutlineNormalBaker.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

// The sampler keeps its samples in static state, so names and ring contents left by one test would
// shift the colours and averages of the next. Resetting on both sides keeps each test independent
// of the order in which they run.
class FrameSamplerTest : public ::testing::Test {
 protected:
  FrameSamplerTest() { FrameSampler::Reset(); }
  ~FrameSamplerTest() override { FrameSampler::Reset(); }
};

// A name takes its colour on its first Get, by its place in the order of arrival: "a" is number 0
// and red, "g" is number 6, and 6 % 6 is 0, so red again. Later Gets of a known name must not use
// up a turn.
TEST_F(FrameSamplerTest, NamesTakeTheSixColoursInTurn) {
  const char* names[] = {"a", "b", "c", "d", "e", "f", "g"};
  for (const char* n : names) FrameSampler::Get(n);
  EXPECT_EQ(FrameSampler::Get("a").colour, engine::Color(1, 0, 0, 1));
  EXPECT_EQ(FrameSampler::Get("d").colour, engine::Color(1, 0.92f, 0.016f, 1));
  EXPECT_EQ(FrameSampler::Get("f").colour, engine::Color(0, 1, 0, 1));
  EXPECT_EQ(FrameSampler::Get("g").colour, engine::Color(1, 0, 0, 1)) << "the seventh is red again";
  EXPECT_EQ(FrameSampler::Get("a").colour, engine::Color(1, 0, 0, 1)) << "a name keeps its colour";
}

TEST_F(FrameSamplerTest, AccumulatorsPushOncePerFrameIntoARingOf99Values) {
  FrameSample& s = FrameSampler::Get("load");
  // A new sample already holds one 0. Average therefore has a value to work on at once, and it
  // limits the requested count to the values held: asking for 5 averages just that one. A count of
  // 0 gives 0 instead of a division by zero.
  EXPECT_EQ(s.Last(), 0);
  EXPECT_EQ(s.Average(5), 0) << "one value held, 0";
  EXPECT_EQ(s.Average(0), 0);

  // Adds within a frame are summed (2 + 3 = 5), and EndFrame pushes that sum as a single value and
  // clears it. The reference taken before the Adds sees the result, so Add works on the same
  // sample that Get returned.
  FrameSampler::Add("load", 2);
  FrameSampler::Add("load", 3);
  FrameSampler::EndFrame();
  EXPECT_EQ(s.Last(), 5);
  EXPECT_EQ(s.Average(1), 5);
  // The ring now holds 0 and 5, so the mean of the last two is (0 + 5) / 2 = 2.5.
  EXPECT_EQ(s.Average(2), 2.5) << "the first value, 0, counts";
  FrameSampler::EndFrame();
  EXPECT_EQ(s.Last(), 0) << "the accumulator started again";

  // The old reference is not used after the reset; the ring part fetches a sample of its own.
  FrameSampler::Reset();
  FrameSample& r = FrameSampler::Get("ring");
  // With the starting 0 this makes 151 pushed values, of which the first 52 (0 and 1 to 51) have
  // been overwritten by the end.
  for (int i = 1; i <= 150; ++i) {
    FrameSampler::Add("ring", i);
    FrameSampler::EndFrame();
  }
  // The ring holds the last 99 pushes: 52 .. 150.
  EXPECT_DOUBLE_EQ(r.Average(200), (52 + 150) / 2.0);
  // A count below the ring's size takes the newest values across the wrap: (149 + 150) / 2.
  EXPECT_DOUBLE_EQ(r.Average(2), 149.5);
  EXPECT_EQ(r.Last(), 150);

  r.enabled = false;
  FrameSampler::Add("ring", 1000);
  FrameSampler::EndFrame();
  EXPECT_EQ(r.Last(), 150) << "a disabled sample does not push";
}

// A unit cube's 24 split vertices (four per face) with their face normals.
engine::Ref<engine::Mesh> Cube() {
  auto mesh = engine::Mesh::Create("cube");
  std::vector<engine::Vector3> vertices, normals;
  const engine::Vector3 faces[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const auto& n : faces) {
    // The three low bits of corner choose the signs of x, y and z. The dot product with a face
    // normal is 0.5 for the four corners on that face and -0.5 for the other four, so each of the
    // six faces keeps four vertices. Every corner position thus occurs three times, once per
    // adjoining face, with three different normals.
    for (int corner = 0; corner < 8; ++corner) {
      engine::Vector3 p{corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f};
      if (engine::Vector3::Dot(p, n) > 0) {
        vertices.push_back(p);
        normals.push_back(n);
      }
    }
  }
  mesh->SetVertices(std::move(vertices));
  mesh->SetNormals(std::move(normals));
  return mesh;
}

class OutlineBakerTest : public UiTestBase {};

// The three normals at a corner average to its diagonal, for example (1, 1, 1) / 1.732. Each face
// normal has a cosine of 0.577 with it, and mode 1 sets the length to 0.5 / 0.577 = 0.866. Each
// colour channel is then 0.577 * 0.866 = 0.5 with the sign of the position. Negative channels are
// expected, so the colours are not clamped to 0..1.
TEST_F(OutlineBakerTest, ACubeCornerGetsItsDiagonalLengthenedInModeOne) {
  auto mesh = Cube();
  ASSERT_EQ(mesh->vertices().size(), 24u);
  auto go = engine::GameObject::Create("Model");
  go->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
  auto baker = go->AddComponent<OutlineNormalBaker>();
  baker->Bake();
  ASSERT_EQ(mesh->colors().size(), 24u);
  const float diagonal = 1 / std::sqrt(3.0f);
  const float length = 0.5f / diagonal;  // 0.5 / cos(54.7 degrees)
  EXPECT_NEAR(length * diagonal, 0.5f, 1e-5);
  for (size_t i = 0; i < 24; ++i) {
    const auto& p = mesh->vertices()[i];
    const auto& c = mesh->colors()[i];
    EXPECT_NEAR(c.r, (p.x > 0 ? 1 : -1) * diagonal * length, 1e-4) << i;
    EXPECT_NEAR(c.g, (p.y > 0 ? 1 : -1) * diagonal * length, 1e-4) << i;
    EXPECT_NEAR(c.b, (p.z > 0 ? 1 : -1) * diagonal * length, 1e-4) << i;
    EXPECT_EQ(c.a, 1);
  }
  EXPECT_NEAR(std::sqrt(mesh->colors()[0].r * mesh->colors()[0].r + mesh->colors()[0].g * mesh->colors()[0].g +
                        mesh->colors()[0].b * mesh->colors()[0].b),
              0.866f, 1e-3);

  // The bake works from positions and normals, not from the colours already on the mesh, so
  // repeating it must not lengthen anything further.
  const auto first = mesh->colors();
  baker->Bake();
  EXPECT_EQ(mesh->colors(), first) << "a second bake gives the same colours";

  // The squared length is compared, which for a unit vector is also 1, so no root is needed.
  baker->mode = 0;
  baker->Bake();
  EXPECT_NEAR(mesh->colors()[0].r * mesh->colors()[0].r + mesh->colors()[0].g * mesh->colors()[0].g +
                  mesh->colors()[0].b * mesh->colors()[0].b,
              1, 1e-5)
      << "other modes keep unit length";
}

// A vertex alone at its position has a mean equal to its own normal, so the cosine is 1 and the
// length 0.5 / 1 = 0.5. Where a group's normals add up to about zero there is no direction to
// normalise; those vertices keep their own normal at full length, not halved, even in mode 1.
TEST_F(OutlineBakerTest, SmoothVerticesGetHalfTheirNormalAndUnusableGroupsKeepTheirOwn) {
  const std::vector<engine::Vector3> positions{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0},
                                               {3, 0, 0}, {3, 0, 0}, {3, 0, 0}};
  const std::vector<engine::Vector3> normals{{0, 1, 0},  {0, 0, 1},           {1, 0, 0},           {-1, 0, 0},
                                             {1, 0, 0}, {-0.5f, 0.8660254f, 0}, {-0.5f, -0.8660254f, 0}};
  auto colours = OutlineNormalBaker::BakeColours(positions, normals, 1);
  EXPECT_EQ(colours[0], engine::Color(0, 0.5f, 0, 1));
  EXPECT_EQ(colours[1], engine::Color(0, 0, 0.5f, 1));
  EXPECT_EQ(colours[2], engine::Color(1, 0, 0, 1)) << "opposite normals cancel: each keeps its own";
  EXPECT_EQ(colours[3], engine::Color(-1, 0, 0, 1));
  EXPECT_EQ(colours[4], engine::Color(1, 0, 0, 1)) << "three that cancel up to rounding: their own";
  EXPECT_EQ(colours[6], engine::Color(-0.5f, -0.8660254f, 0, 1));
}

TEST_F(OutlineBakerTest, PositionsWithinTheToleranceOfAGroupsFirstVertexShareIt) {
  // Mode 0 gives each group its mean normal, so the colours show the grouping.
  // Pairs straddle whole multiples of small steps (where a grid would cut),
  // at large coordinates too; the third vertex of the last set is near the
  // second but not the first, so it starts a group of its own.
  struct Case {
    std::vector<engine::Vector3> positions;
    std::vector<int> group;  // the group of each vertex, numbered by first appearance
  };
  // The cases place the tolerance between 8e-6, which still shares, and 1.6e-5, which does not.
  // Near 100 one float step is about 7.6e-6 and falls inside; near 300 it is about 3.1e-5 and
  // falls outside. NaN compares false with everything, so a NaN position joins no group, not even
  // that of another NaN.
  const std::vector<Case> cases{
      {{{0, 0, 0}, {-4e-6f, 4e-6f, 0}}, {0, 0}},
      {{{2e-5f, 0, 0}, {1.99e-5f, 0, 0}, {2.01e-5f, 0, 0}}, {0, 0, 0}},
      {{{100, 200, -100}, {100, 200, -100.00001f}}, {0, 0}},       // one float step apart at this size
      {{{100, 200, -300}, {100, 200, -300.00003f}}, {0, 1}},       // one step here is past the tolerance
      {{{1, 1, 1}, {1, 1, 1.00002f}}, {0, 1}},
      {{{0, 0, 0}, {8e-6f, 0, 0}, {1.6e-5f, 0, 0}}, {0, 0, 1}},
      {{{std::nanf(""), 0, 0}, {std::nanf(""), 0, 0}, {0, 0, 0}}, {0, 1, 2}},
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    const auto& positions = cases[c].positions;
    // Normals along distinct axes: a shared group mixes them.
    std::vector<engine::Vector3> normals;
    // No case has more than three vertices, so i % 3 never repeats an axis within one. Ungrouped
    // vertices therefore always differ in colour, while two that share a group both get the same
    // mix of x and y.
    for (size_t i = 0; i < positions.size(); ++i)
      normals.push_back(i % 3 == 0 ? engine::Vector3(1, 0, 0) : i % 3 == 1 ? engine::Vector3(0, 1, 0) : engine::Vector3(0, 0, 1));
    const auto colours = OutlineNormalBaker::BakeColours(positions, normals, 0);
    for (size_t i = 0; i < positions.size(); ++i) {
      for (size_t j = i + 1; j < positions.size(); ++j) {
        // Only equality between pairs is compared, so the group numbers in the table need not
        // match any numbering inside the baker.
        EXPECT_EQ(colours[i] == colours[j], cases[c].group[i] == cases[c].group[j])
            << "case " << c << ", vertices " << i << " and " << j;
      }
    }
  }
}

// The error count runs on through the test, so each stage adds exactly one: no mesh filter, a
// filter without a mesh, then 24 vertices with 0 normals.
TEST_F(OutlineBakerTest, MissingPiecesAreLoggedAndTheMeshIsLeftAlone) {
  kestrel::testing::LogCapture log;
  auto bare = engine::GameObject::Create("Bare");
  bare->AddComponent<OutlineNormalBaker>()->Bake();
  EXPECT_EQ(log.Errors(), 1u);

  auto empty = engine::GameObject::Create("Empty");
  empty->AddComponent<engine::MeshFilter>();
  empty->AddComponent<OutlineNormalBaker>()->Bake();
  EXPECT_EQ(log.Errors(), 2u);

  auto mesh = Cube();
  mesh->SetNormals({});  // vertices without normals
  auto go = engine::GameObject::Create("Broken");
  go->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
  go->AddComponent<OutlineNormalBaker>()->Bake();
  EXPECT_EQ(log.Errors(), 3u) << "normals that do not match the vertices";
  EXPECT_TRUE(mesh->colors().empty());
}

TEST_F(OutlineBakerTest, ItBakesOnStartAndOnceForEachRequest) {
  auto mesh = Cube();
  auto go = engine::GameObject::Create("Model");
  // The object is inactive while it is put together, so bakeOnStart is already set when activation
  // lets the component start.
  go->SetActive(false);
  go->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
  auto baker = go->AddComponent<OutlineNormalBaker>();
  baker->bakeOnStart = true;
  go->SetActive(true);
  Frame();
  EXPECT_EQ(mesh->colors().size(), 24u) << "baked on start";

  // Emptying the colours makes the next bake visible: they return to 24 only if one really ran.
  mesh->SetColors({});
  Frame();
  EXPECT_TRUE(mesh->colors().empty()) << "nothing without a request";
  baker->bakeRequested = true;
  Frame();
  EXPECT_EQ(mesh->colors().size(), 24u);
  EXPECT_FALSE(baker->bakeRequested) << "the request is served once";
}

}  // namespace
}  // namespace kestrel::ui::testing
