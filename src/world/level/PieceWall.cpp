/*
 * Keeps a wall's pieces, their rows and its one combined mesh in step. At its start each piece
 * offers its row record to the wall, which keeps the first record for a row index and hands it
 * back, so the pieces of a row end up sharing one. Breaking or restoring then goes through that
 * shared row, changes the pieces at once and marks the wall for a later mesh rebuild. Row and
 * column numbers come from the piece names, so renaming a piece changes both its row and its
 * packed id.
 */
#include "world/level/PieceWall.h"

#include <charconv>
#include <string>

#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "battle/util/LevelActivity.h"

namespace kestrel::world {

namespace {

bool show_all_combined = false;

/// The whole text as a decimal integer.
bool ParseDecimal(std::string_view text, int& value) {
  // std::from_chars takes no leading plus sign, so "+7" has to lose it first. The end check below
  // refuses a text such as "7a", where only the front is a number.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty();
}

bool SplitName(std::string_view name, std::string_view& rowText, std::string_view& columnText) {
  const size_t a = name.find('_');
  const size_t b = name.rfind('_');
  // "wall_3_12" gives row text "3" and column text "12". With a single underscore both searches
  // find the same place, and the name is refused without a log line.
  if (a == std::string_view::npos || a >= b) return false;
  rowText = name.substr(a + 1, b - a - 1);
  columnText = name.substr(b + 1);
  return true;
}

bool IsAlivePiece(const engine::Ref<WallPiece>& p) { return static_cast<bool>(p); }

}  // namespace

// ---- names ----

bool PieceName::ParseRow(std::string_view name, int& rowIndex) {
  rowIndex = 0;
  std::string_view rowText, columnText;
  if (!SplitName(name, rowText, columnText)) return false;
  int row = 0;
  if (!ParseDecimal(rowText, row)) {
    Log::Error("PieceWall: the row text of piece \"" + std::string(name) + "\" is not a decimal number");
    return false;
  }
  // Indices start at 1, so "wall_0_4" is in row 1, and 0 is left to mean that no row was read.
  rowIndex = row + 1;
  return true;
}

bool PieceName::ParseRowAndColumn(std::string_view name, int& rowIndex, int& column) {
  column = -1;
  if (!ParseRow(name, rowIndex)) return false;
  std::string_view rowText, columnText;
  SplitName(name, rowText, columnText);
  if (!ParseDecimal(columnText, column)) {
    Log::Error("PieceWall: the column text of piece \"" + std::string(name) + "\" is not a decimal number");
    // For a text like "7a" the parser has already stored 7, so the column goes back to -1. The row
    // index keeps its parsed value.
    column = -1;
    return false;
  }
  return true;
}

// ---- rows ----

void PieceRow::HideAll() {
  for (auto& p : pieces) {
    if (!IsAlivePiece(p)) continue;
    p->present = false;
    p->Hide();
  }
}

// Marks the piece as gone without hiding it; FillGap then hides only the pieces caught between
// gaps. A piece that is not in this row changes nothing.
void PieceRow::OnPieceBroken(const engine::Ref<WallPiece>& piece) {
  for (auto& p : pieces) {
    if (p == piece && IsAlivePiece(p)) {
      p->present = false;
      FillGap();
      return;
    }
  }
}

// Finds the outermost missing pieces and takes out what stands between them. With pieces 1 and 4
// of a row gone, 2 and 3 go too. A single gap gives first equal to last, and no gap leaves first
// at -1, so neither removes anything. Empty references do not count as gaps.
void PieceRow::FillGap() {
  int first = -1, last = -1;
  for (int i = 0; i < static_cast<int>(pieces.size()); ++i) {
    const auto& p = pieces[static_cast<size_t>(i)];
    if (IsAlivePiece(p) && !p->present) {
      if (first < 0) first = i;
      last = i;
    }
  }
  for (int i = first + 1; first >= 0 && i < last; ++i) {
    auto& p = pieces[static_cast<size_t>(i)];
    if (IsAlivePiece(p) && p->present) {
      p->Hide();
      p->present = false;
    }
  }
}

// Takes the number from the name of the first piece, or of the last one if the first is empty.
// Pieces in the middle are not tried, so a row with both ends empty has no index and cannot be
// registered.
bool PieceRow::TryGetRowIndex(int& rowIndex) const {
  rowIndex = 0;
  if (pieces.empty()) return false;
  const engine::Ref<WallPiece>* named = nullptr;
  if (IsAlivePiece(pieces.front()))
    named = &pieces.front();
  else if (IsAlivePiece(pieces.back()))
    named = &pieces.back();
  if (!named) return false;
  return PieceName::ParseRow((*named)->gameObject()->name(), rowIndex);
}

// ---- pieces ----

std::unique_ptr<engine::Component> WallPiece::Clone() const {
  // The copy shares the row record until it registers itself. The cached packed id is left behind,
  // because it depends on the copy's own name and wall.
  auto c = std::make_unique<WallPiece>();
  c->row = row;
  c->present = present;
  return c;
}

void WallPiece::Hide() {
  if (collider) collider->SetEnabled(false);
  gameObject()->SetActive(false);
}

void WallPiece::Show() {
  if (collider) collider->SetEnabled(true);
  gameObject()->SetActive(true);
}

std::shared_ptr<PieceRow> WallPiece::EnsureRowRegistered() {
  if (!row) return nullptr;
  if (PieceWall* wall = row->wall.get()) {
    // A row whose index cannot be read gets no canonical one, and the piece then keeps the record
    // it came with.
    if (std::shared_ptr<PieceRow> canonical = wall->RegisterRow(row)) row = canonical;
  }
  return row;
}

// A failure is not cached, so a piece that has no wall yet can still get its id on a later call.
std::optional<uint64_t> WallPiece::GetPackedId() {
  if (packedId_) return packedId_;
  int rowIndex = 0, column = -1;
  if (!PieceName::ParseRowAndColumn(gameObject()->name(), rowIndex, column)) return std::nullopt;
  PieceWall* wall = row ? row->wall.get() : nullptr;
  if (!wall) {
    Log::Error("WallPiece: piece \"" + gameObject()->name() + "\" has no wall; no packed id");
    return std::nullopt;
  }
  // Piece "wall_2_7" of wall 40 gets kind 5, owner 40, row index 3 and column 7. Row index and
  // column are each cut to 16 bits.
  packedId_ = PackedIdUtil::Compose(kIdKind, static_cast<uint32_t>(wall->GetId()), static_cast<uint16_t>(rowIndex),
                                    static_cast<uint16_t>(column));
  return packedId_;
}

bool WallPiece::TryGetRowFromName(const engine::GameObject& object, int& rowIndex) {
  // Callers see -1 on failure here, unlike ParseRow, which leaves 0.
  rowIndex = -1;
  int parsed = 0;
  if (!PieceName::ParseRow(object.name(), parsed)) return false;
  rowIndex = parsed;
  return true;
}

// ---- the wall ----

std::unique_ptr<engine::Component> PieceWall::Clone() const {
  // Only the id is copied. The copy finds its mesh and companions in its own Setup, and its rows
  // come in as pieces register.
  auto c = std::make_unique<PieceWall>();
  c->id = id;
  return c;
}

bool PieceWall::ShowAllCombined() { return show_all_combined; }

void PieceWall::Setup() {
  RunSetupHook();
  mesh_ = gameObject()->GetComponent<render::CombinedMeshGroup>();
  // A list that is already filled is taken as it is, and no owner is set on its renderers.
  if (!companions.empty()) return;
  engine::Ref<engine::Transform> parent = transform()->parent();
  if (!parent) return;
  companions = parent->gameObject()->GetComponentsInChildren<render::ProceduralWallRenderer>(false);
  for (auto& c : companions) {
    // The search also finds renderers deeper in the tree; only direct children of the parent are
    // siblings of this wall.
    if (c->transform()->parent() != parent)
      c = nullptr;
    else
      c->SetCombinedOwner(this);
  }
}

void PieceWall::Start() {
  UpdateVisibility();
}

void PieceWall::OnDestroy() {
  // A renderer that has since been given to another owner is left alone.
  for (auto& c : companions)
    if (c && c->GetCombinedOwner() == this) c->SetCombinedOwner(nullptr);
  // The manager was given a plain pointer to this wall, so a rebuild still waiting must be dropped
  // before the wall is gone.
  if (auto* vm = render::VisibilityManager::GetInstance()) vm->CancelRebuild(this);
}

void PieceWall::UpdateVisibility() {
  // The combined mesh shows when the switch is on, when the wall has no companions, or when at
  // least one companion asks to keep it.
  bool visible = show_all_combined || companions.empty();
  for (const auto& c : companions)
    if (c && c->KeepsCombinedMeshShown()) visible = true;
  if (mesh_) mesh_->SetVisible(visible);
}

void PieceWall::ToggleShowAll() {
  show_all_combined = !show_all_combined;
  // The switch only takes effect when a wall works out its visibility again, so the walls are
  // refreshed right away.
  for (auto& wall : engine::Player::Current().FindObjectsOfType<PieceWall>(true)) wall->UpdateVisibility();
}

std::shared_ptr<PieceRow> PieceWall::RegisterRow(std::shared_ptr<PieceRow> row) {
  int index = 0;
  if (!row || !row->TryGetRowIndex(index)) return nullptr;
  // emplace does not replace an existing entry, so the returned row is the one registered first,
  // whichever piece asks.
  auto [it, added] = rows_.emplace(index, std::move(row));
  return it->second;
}

bool PieceWall::TryGetRow(int rowIndex, std::shared_ptr<PieceRow>& row) const {
  auto it = rows_.find(rowIndex);
  row = it == rows_.end() ? nullptr : it->second;
  return row != nullptr;
}

void PieceWall::SetPieces(int rowIndex, const std::vector<int>& columns, bool present) {
  std::shared_ptr<PieceRow> row;
  if (TryGetRow(rowIndex, row)) {
    for (int c : columns) {
      // In a row of 8 pieces the valid columns are 0 to 7; a bad column does not stop the rest of
      // the list.
      if (c < 0 || c >= static_cast<int>(row->pieces.size())) {
        Log::Error("PieceWall " + std::to_string(GetId()) + ": column " + std::to_string(c) + " is outside row " +
                   std::to_string(rowIndex) + " of " + std::to_string(row->pieces.size()) + " pieces; skipped");
        continue;
      }
      engine::Ref<WallPiece>& piece = row->pieces[static_cast<size_t>(c)];
      if (!piece) continue;
      if (present) {
        // Counted only when the state really changes, so this has to look at the flag before it is
        // overwritten below. Restoring a standing piece adds nothing.
        if (!piece->present) ++battle::LevelActivity::Current().piecesRestored;
        piece->Show();
      } else {
        if (piece->present) ++battle::LevelActivity::Current().piecesBroken;
        piece->Hide();
      }
      piece->present = present;
    }
  }
  MarkDirty();
}

void PieceWall::BreakPieces(int rowIndex, const std::vector<int>& columns) { SetPieces(rowIndex, columns, false); }

void PieceWall::RestorePieces(int rowIndex, const std::vector<int>& columns) { SetPieces(rowIndex, columns, true); }

void PieceWall::BreakRow(int rowIndex) {
  std::shared_ptr<PieceRow> row;
  if (TryGetRow(rowIndex, row)) row->HideAll();
  MarkDirty();
}

void PieceWall::BreakAll() {
  // RegisterRow refuses null rows, so the entries need no check.
  for (auto& [index, row] : rows_) row->HideAll();
  gameObject()->SetActive(false);
}

bool PieceWall::MarkDirty() {
  if (!mesh_) return false;
  render::VisibilityManager* vm = render::VisibilityManager::GetInstance();
  if (!vm) return false;
  vm->MarkForRebuild(this);
  return true;
}

bool PieceWall::Rebuild() {
  if (!mesh_) return false;
  mesh_->Rebuild();
  // Only rebuilds that reached a mesh are counted.
  ++battle::LevelActivity::Current().pieceWallRebuilds;
  return true;
}

}  // namespace kestrel::world
