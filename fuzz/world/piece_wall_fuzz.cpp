// Arbitrary piece-wall updates, as battle messages carry them (a row index and
// column positions, whole rows, the whole wall), into a wall of three rows of
// six pieces, and arbitrary piece names through the name parser. Nothing
// crashes; columns outside a row are skipped; a piece that is present is shown.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BattleWorld.h"
#include "ByteReader.h"
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "render/culling/VisibilityManager.h"
#include "world/level/PieceWall.h"

namespace {

using namespace kestrel;


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto* w = new kestrel::fuzz::BattleWorld();
  engine::Ref<engine::GameObject> site = engine::GameObject::Create("site");
  engine::Ref<engine::GameObject> go = engine::GameObject::Create("wall");
  go->transform()->SetParent(site->transform());
  go->AddComponent<render::CombinedMeshGroup>();
  engine::Ref<world::PieceWall> wall = go->AddComponent<world::PieceWall>();
  for (int r = 0; r < 3; ++r) {
    std::vector<engine::Ref<world::WallPiece>> pieces;
    for (int c = 0; c < 6; ++c) {
      engine::Ref<engine::GameObject> p =
          engine::GameObject::Create("brick_" + std::to_string(r) + "_" + std::to_string(c));
      p->transform()->SetParent(go->transform());
      pieces.push_back(p->AddComponent<world::WallPiece>());
    }
    // This waits until the list holds all six pieces, so no piece gets a record of a half-built
    // row. Each piece has a record of its own, not a shared one.
    for (auto& p : pieces) p->row = std::make_shared<world::PieceRow>(world::PieceRow{wall, pieces});
  }
  w->Frame();

  kestrel::fuzz::ByteReader in{data, size};
  while (in.More()) {
    const uint8_t op = in.Byte();
    const int row = static_cast<int8_t>(in.Byte());
    std::vector<int> columns(in.Byte() % 12);
    // The top bit of op picks full-range columns over single signed bytes, and the same byte picks
    // the operation: 0x84 is 132, so it breaks pieces with full-range columns.
    for (int& c : columns) c = (op & 0x80) ? in.Int() : static_cast<int8_t>(in.Byte());
    switch (op % 6) {
      case 0: wall->BreakPieces(row, columns); break;
      case 1: wall->RestorePieces(row, columns); break;
      case 2: wall->BreakRow(row); break;
      case 3: {
        std::shared_ptr<world::PieceRow> r;
        if (wall->TryGetRow(row, r) && !columns.empty())
          r->OnPieceBroken(r->pieces[static_cast<size_t>(static_cast<unsigned>(columns[0]) % r->pieces.size())]);
        break;
      }
      case 4: {
        std::string name(in.Byte() % 16, '_');
        for (char& ch : name) ch = static_cast<char>(in.Byte());
        int rowIndex = 0, column = 0;
        // A negative column is accepted only if the name itself contains a minus sign; a name that
        // fails to parse passes.
        if (world::PieceName::ParseRowAndColumn(name, rowIndex, column) && column < 0 && name.find('-') == std::string::npos)
          std::abort();
        break;
      }
      default: w->Frame(); break;
    }
  }
  // Rows are looked up as 1 to 3, although the piece names count them from 0. The check runs one
  // way: a piece that is not present may still be active.
  for (int r = 1; r <= 3; ++r) {
    std::shared_ptr<world::PieceRow> rowRecord;
    if (!wall->TryGetRow(r, rowRecord)) std::abort();
    for (const auto& p : rowRecord->pieces)
      if (p->present && !p->gameObject()->activeSelf()) std::abort();
  }
  wall->BreakAll();
  // Wall and pieces are parented under the site, so only the site is destroyed here. The frame
  // after it runs the kept player once before the next input builds its wall.
  engine::Object::DestroyImmediate(site.get());
  w->Frame();
  return 0;
}
