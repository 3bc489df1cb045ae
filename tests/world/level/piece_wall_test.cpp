// Piece walls: names to rows and ids, canonical rows, breaking and restoring
// pieces and rows, the gap fill, the combined mesh's rebuild and visibility.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/PackedIdUtil.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "render/culling/VisibilityManager.h"
#include "support/LogCapture.h"
#include "world/level/LevelFixture.h"
#include "world/level/PieceWall.h"

namespace kestrel::world::testing {
namespace {

// Builds walls of named pieces and checks how breaking and restoring them changes the rows and the
// combined mesh. Pieces register their rows in the frame that Wall() runs, and later changes only
// queue a rebuild, which the next Frame() carries out. Companion stands in for a wall renderer
// next to the wall: a test sets keepShown and calls Refreshed() to make the owner decide again
// whether the combined mesh is shown.
class Companion final : public render::ProceduralWallRenderer {
 public:
  bool keepShown = false;
  bool IsUsable() const override { return true; }
  engine::JobHandle GetCurrentJob() const override { return {}; }
  void ApplyJobData(render::WallJobData&) override {}
  void ReleaseJobData(render::WallJobData& d) override { render::VisibilityManager::ReleaseBuffers(d); }
  bool KeepsCombinedMeshShown() const override { return keepShown; }
  void Refreshed() { NotifyOwner(); }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<Companion>(); }
};

class PieceWallTest : public LevelTest {
 protected:
  ~PieceWallTest() override {
    // Show-all is static and can only be toggled, so it is read first. A test that stopped halfway
    // would otherwise leave it on for the next one.
    if (PieceWall::ShowAllCombined()) PieceWall::ToggleShowAll();
  }

  /// A wall of `rows` rows of `columns` pieces under a parent; each piece brings its own copy of its row.
  Ref<PieceWall> Wall(int id, int rows, int columns, Ref<GameObject> parent = nullptr) {
    if (!parent) parent = GameObject::Create("site");
    Ref<GameObject> go = GameObject::Create("wall");
    go->transform()->SetParent(parent->transform());
    go->AddComponent<engine::MeshRenderer>();
    go->AddComponent<render::CombinedMeshGroup>();
    // The object is off while the wall is added, so that the id is already set when the wall
    // becomes active.
    go->SetActive(false);
    Ref<PieceWall> wall = go->AddComponent<PieceWall>();
    wall->SetId(id);
    go->SetActive(true);
    for (int r = 0; r < rows; ++r) {
      std::vector<Ref<WallPiece>> pieces;
      for (int c = 0; c < columns; ++c) {
        Ref<GameObject> p = GameObject::Create("brick_" + std::to_string(r) + "_" + std::to_string(c));
        p->transform()->SetParent(go->transform());
        p->AddComponent<engine::MeshFilter>();
        pieces.push_back(p->AddComponent<WallPiece>());
      }
      // Done after the inner loop, so that each copy lists the whole row. The copies are separate
      // objects on purpose: the wall has to bring the pieces back to one shared row.
      for (auto& p : pieces) p->row = std::make_shared<PieceRow>(PieceRow{wall, pieces});
    }
    Frame();
    return wall;
  }
  static std::vector<bool> Present(const PieceRow& row) {
    std::vector<bool> out;
    // Both must hold, so a piece that is marked broken but still active, or the reverse, counts as
    // gone.
    for (const auto& p : row.pieces) out.push_back(p->present && p->gameObject()->activeSelf());
    return out;
  }
  static std::shared_ptr<PieceRow> Row(PieceWall& wall, int index) {
    std::shared_ptr<PieceRow> row;
    // ASSERT_TRUE cannot be used in a function that returns a value, so on failure this goes on
    // and returns an empty row.
    EXPECT_TRUE(wall.TryGetRow(index, row));
    return row;
  }
};

// The row in the name counts from 0 and the parsed row from 1, while the column is taken as it is:
// "brick_12_3" gives row 13 and column 3. With a single underscore, as in "brick_7", there is no
// row text.
TEST(PieceNameTest, RowTextLiesBetweenTheFirstAndLastUnderscore) {
  struct Case {
    const char* name;
    bool ok;
    int row, column;
  } cases[] = {
      {"brick_0_7", true, 1, 7},
      {"brick_12_3", true, 13, 3},
      {"brick", false, 0, -1},
      {"brick_7", false, 0, -1},
      {"old_brick_0_7", false, 0, -1},  // the prefix's underscore takes "brick_0" into the row text
      {"brick_x_7", false, 0, -1},
      {"brick_0_", false, 1, -1},
  };
  kestrel::testing::LogCapture log;
  for (const Case& c : cases) {
    // Starting at 99 shows that both values are written even when the name is refused. "brick_0_"
    // fails for its missing column but still gives row 1.
    int row = 99, column = 99;
    EXPECT_EQ(PieceName::ParseRowAndColumn(c.name, row, column), c.ok) << c.name;
    EXPECT_EQ(row, c.row) << c.name;
    EXPECT_EQ(column, c.column) << c.name;
  }
  int row = 99;
  EXPECT_TRUE(PieceName::ParseRow("brick_0_", row));
  EXPECT_EQ(row, 1);
}

TEST_F(PieceWallTest, PiecesShareTheFirstRegisteredRowAndCarryKindFiveIds) {
  Ref<PieceWall> wall = Wall(41, 2, 8);
  std::shared_ptr<PieceRow> row = Row(*wall, 1);
  ASSERT_TRUE(row);
  EXPECT_TRUE(Row(*wall, 2));
  for (const auto& p : row->pieces) EXPECT_EQ(p->row, row) << "every piece ends with the canonical row";
  // The last of eight columns. Its id holds the kind, the wall's id, the row counted from 1 and
  // the column counted from 0.
  const std::optional<uint64_t> id = row->pieces[7]->GetPackedId();
  ASSERT_TRUE(id);
  uint16_t kind = 0, a = 0, b = 0;
  uint32_t owner = 0;
  PackedIdUtil::Split(*id, kind, owner, a, b);
  EXPECT_EQ(kind, 5);
  EXPECT_EQ(owner, 41u);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 7);
  int index = 0;
  EXPECT_TRUE(WallPiece::TryGetRowFromName(*row->pieces[0]->gameObject(), index));
  EXPECT_EQ(index, 1);
  // The name "wall" has no row text. Here a failure gives -1, unlike the parser above, which gives
  // 0.
  EXPECT_FALSE(WallPiece::TryGetRowFromName(*wall->gameObject(), index));
  EXPECT_EQ(index, -1);
  EXPECT_EQ(Context().GetSceneProp<PieceWall>(41), wall.get()) << "found by its scene id";
}

TEST_F(PieceWallTest, APieceReportedBrokenFillsTheGapButBreakPiecesDoesNot) {
  Ref<PieceWall> wall = Wall(7, 2, 5);
  std::shared_ptr<PieceRow> row = Row(*wall, 1);
  // With 1 and 3 gone, piece 2 has no neighbour left and goes too, while the ends 0 and 4 stay.
  row->OnPieceBroken(row->pieces[1]);
  row->OnPieceBroken(row->pieces[3]);
  EXPECT_EQ(Present(*row), (std::vector<bool>{true, false, false, false, true}));

  std::shared_ptr<PieceRow> other = Row(*wall, 2);
  wall->BreakPieces(2, {1, 3});
  EXPECT_EQ(Present(*other), (std::vector<bool>{true, false, true, false, true}));
  EXPECT_FALSE(other->pieces[1]->gameObject()->activeSelf());
  wall->RestorePieces(2, {1});
  EXPECT_EQ(Present(*other), (std::vector<bool>{true, true, true, false, true}));
}

TEST_F(PieceWallTest, ChangesRebuildTheCombinedMeshOnceANextFrame) {
  Ref<PieceWall> wall = Wall(8, 1, 4);
  render::CombinedMeshGroup* mesh = wall->GetCombinedMesh();
  ASSERT_NE(mesh, nullptr);
  // Wall() has already run a frame, so the rebuild of the new wall is not counted below.
  const int before = mesh->RebuildCount();
  wall->BreakPieces(1, {0});
  // Two changes in one frame share one rebuild. Two of the four pieces are left for it to combine.
  wall->BreakPieces(1, {1});
  EXPECT_EQ(mesh->RebuildCount(), before) << "not at once";
  Frame();
  EXPECT_EQ(mesh->RebuildCount(), before + 1);
  EXPECT_EQ(mesh->Parts().size(), 2u) << "only the standing pieces are combined";

  wall->BreakPieces(1, {});  // no columns still queues one rebuild
  wall->BreakPieces(9, {0});  // an unknown row only queues the rebuild
  Frame();
  EXPECT_EQ(mesh->RebuildCount(), before + 2);

  kestrel::testing::LogCapture log;
  // Valid columns are 0 to 3, so -1 and 4 each log an error, and column 2 after them is still
  // broken.
  wall->BreakPieces(1, {-1, 4, 2});
  EXPECT_EQ(log.Errors(), 2u) << "columns outside the row are skipped";
  EXPECT_FALSE(Row(*wall, 1)->pieces[2]->present);
}

TEST_F(PieceWallTest, BreakRowHidesItAndBreakAllTurnsTheWallOff) {
  Ref<PieceWall> wall = Wall(9, 2, 3);
  wall->BreakRow(1);
  EXPECT_EQ(Present(*Row(*wall, 1)), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(Present(*Row(*wall, 2)), (std::vector<bool>{true, true, true}));
  wall->BreakRow(5);
  wall->BreakAll();
  // Present() reads the pieces' own state and not their parent's, so this holds because the pieces
  // were broken, not because the wall is off.
  EXPECT_EQ(Present(*Row(*wall, 2)), (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(wall->gameObject()->activeSelf());
}

TEST_F(PieceWallTest, SiblingRenderersDecideTheCombinedMeshAndShowAllOverridesIt) {
  Ref<GameObject> site = GameObject::Create("site");
  Ref<GameObject> r = GameObject::Create("renderer");
  r->transform()->SetParent(site->transform());
  Ref<Companion> sibling = r->AddComponent<Companion>();
  Ref<GameObject> deep = GameObject::Create("deep");
  deep->transform()->SetParent(r->transform());
  Ref<Companion> nested = deep->AddComponent<Companion>();
  // Made after the renderers, so that they are there to be found when the wall starts. Both get an
  // entry, but only the one directly under the site gets the wall as its owner.
  Ref<PieceWall> wall = Wall(10, 1, 2, site);
  ASSERT_EQ(wall->companions.size(), 2u);
  EXPECT_EQ(sibling->GetCombinedOwner(), wall.get());
  EXPECT_EQ(nested->GetCombinedOwner(), nullptr) << "not a sibling: its entry is empty";
  EXPECT_FALSE(wall->GetCombinedMesh()->IsVisible());

  sibling->keepShown = true;
  sibling->Refreshed();
  EXPECT_TRUE(wall->GetCombinedMesh()->IsVisible());
  sibling->keepShown = false;
  sibling->Refreshed();

  Ref<PieceWall> plain = Wall(11, 1, 2);  // no renderers: always shown
  EXPECT_TRUE(plain->GetCombinedMesh()->IsVisible());
  // The switch acts on all walls at once. Toggled back, each wall returns to its own state: hidden
  // next to its renderer, shown without one.
  PieceWall::ToggleShowAll();
  EXPECT_TRUE(wall->GetCombinedMesh()->IsVisible());
  PieceWall::ToggleShowAll();
  EXPECT_FALSE(wall->GetCombinedMesh()->IsVisible());
  EXPECT_TRUE(plain->GetCombinedMesh()->IsVisible());
}

TEST_F(PieceWallTest, WithoutAManagerOrMeshNothingIsQueued) {
  Ref<PieceWall> wall = Wall(12, 1, 2);
  // Removed after the wall is built, so that the wall has its mesh and only the manager is
  // lacking. The bare wall below lacks the mesh as well.
  engine::Object::DestroyImmediate(render::VisibilityManager::GetInstance());
  EXPECT_FALSE(wall->MarkDirty());
  Ref<PieceWall> bare = GameObject::Create("bare")->AddComponent<PieceWall>();
  EXPECT_FALSE(bare->MarkDirty());
  EXPECT_FALSE(bare->Rebuild());
  auto lone = std::make_shared<PieceRow>();
  EXPECT_EQ(bare->RegisterRow(lone), nullptr) << "a row without pieces has no index";
}

}  // namespace
}  // namespace kestrel::world::testing
