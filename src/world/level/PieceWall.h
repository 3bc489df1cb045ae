#pragma once
// A level wall of small pieces laid out in rows, all drawn through one
// combined mesh. The battle breaks and restores single pieces, whole rows or
// the whole wall; the combined mesh follows a frame later through the
// visibility manager's rebuild set. Pieces are named prefix_row_column (the
// row text between the first and the last underscore); the row index is the
// row number + 1. A piece's packed id (kind 5) carries the wall's scene id,
// the row index and the column. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "battle/context/BattleObjects.h"
#include "engine/physics/Collider.h"
#include "render/CombinedMeshGroup.h"
#include "render/culling/VisibilityManager.h"
#include "render/props/SceneProp.h"
#include "render/walls/WallJobData.h"

namespace kestrel::world {

class PieceWall;
class WallPiece;

struct PieceName {
  static bool ParseRow(std::string_view name, int& rowIndex);
  static bool ParseRowAndColumn(std::string_view name, int& rowIndex, int& column);
};

/// A row of a wall; pieces share their wall's canonical row once registered.
class PieceRow {
 public:
  engine::Ref<PieceWall> wall;
  /// In column order.
  std::vector<engine::Ref<WallPiece>> pieces;

  void HideAll();
  /// Breaking one piece also breaks any intact piece between two broken ones.
  void OnPieceBroken(const engine::Ref<WallPiece>& piece);
  void FillGap();
  bool TryGetRowIndex(int& rowIndex) const;
};

class WallPiece final : public engine::Behaviour {
 public:
  static constexpr uint32_t kIdKind = 5;

  /// From the scene data: the row record this piece came with.
  std::shared_ptr<PieceRow> row;
  engine::Ref<engine::Collider> collider;
  bool present = true;

  void Hide();
  void Show();
  /// Swaps the piece's row for its wall's canonical one; none without a row.
  std::shared_ptr<PieceRow> EnsureRowRegistered();
  /// Kept after the first success; none for a name without row and column.
  std::optional<uint64_t> GetPackedId();
  static bool TryGetRowFromName(const engine::GameObject& object, int& rowIndex);

  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Start() override { EnsureRowRegistered(); }

 private:
  std::optional<uint64_t> packedId_;
};

class PieceWall final : public render::ScenePropBase,
                        public render::IRebuildable,
                        public render::ICombinedMeshOwner,
                        public battle::IScenePropKey {
 public:
  /// Renderers under the wall's parent that are its siblings; others are left empty.
  std::vector<engine::Ref<render::ProceduralWallRenderer>> companions;

  void Setup();
  void UpdateVisibility() override;
  /// Column values are positions in the row; ones outside it are logged and skipped.
  void BreakPieces(int rowIndex, const std::vector<int>& columns);
  void RestorePieces(int rowIndex, const std::vector<int>& columns);
  void BreakRow(int rowIndex);
  /// Hides every row and deactivates the wall; no rebuild follows.
  void BreakAll();
  /// The canonical row for the row's index: the first registered; none for a row without an index.
  std::shared_ptr<PieceRow> RegisterRow(std::shared_ptr<PieceRow> row);
  bool TryGetRow(int rowIndex, std::shared_ptr<PieceRow>& row) const;
  /// Queues a rebuild with the visibility manager; false without mesh or manager.
  bool MarkDirty();
  bool Rebuild() override;
  render::CombinedMeshGroup* GetCombinedMesh() const { return mesh_.get(); }
  int32_t GetPropId() const override { return GetId(); }

  /// A diagnostic switch that keeps every wall's combined mesh shown.
  static bool ShowAllCombined();
  static void ToggleShowAll();

  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Awake() override { Setup(); }
  void Start() override;
  void OnDestroy() override;

 private:
  void SetPieces(int rowIndex, const std::vector<int>& columns, bool present);

  engine::Ref<render::CombinedMeshGroup> mesh_;
  std::map<int, std::shared_ptr<PieceRow>> rows_;
};

}  // namespace kestrel::world
