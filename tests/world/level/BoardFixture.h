#pragma once
// Barricade boards for tests: a data asset over a board prefab whose mesh has
// the given bounds and a pivot prefab, and a slot that carries it.
#include <memory>
#include <string>
#include <vector>

#include "engine/Mesh.h"
#include "engine/Renderer.h"
#include "world/level/BarricadeData.h"
#include "world/level/BarricadeSlot.h"
#include "world/level/LevelFixture.h"

namespace kestrel::world::testing {

class BoardTest : public LevelTest {
 protected:
  /// A board mesh of `size` centred at `center`, the board prefab at `boardAt`, the pivot at `pivotAt`.
  Ref<BarricadeData> Data(Vector3 size = {1, 2, 0.05f}, Vector3 center = {0, 1, 0}, Vector3 boardAt = {},
                          Vector3 pivotAt = {}, int kind = 0) {
    Ref<GameObject> board = GameObject::Create("board");
    board->SetActive(false);
    board->transform()->SetLocalPosition(boardAt);
    Ref<Mesh> mesh = Mesh::Create("board mesh");
    mesh->SetBounds(Bounds(center, size));
    board->AddComponent<MeshFilter>()->sharedMesh = mesh;
    Ref<GameObject> pivot = GameObject::Create("pivot");
    pivot->SetActive(false);
    pivot->transform()->SetLocalPosition(pivotAt);
    datas_.push_back(std::make_unique<BarricadeData>());
    Ref<BarricadeData> data(datas_.back().get());
    data->BoardPrefab = board;
    data->PivotPrefab = pivot;
    data->Kind = kind;
    return data;
  }
  /// A started slot at the origin facing +z.
  Ref<BarricadeSlot> Slot(Ref<BarricadeData> data, int id = 7, int initialState = 0) {
    Ref<GameObject> go = GameObject::Create("slot");
    go->SetActive(false);  // the id is set before the slot is enabled, as in a level
    Ref<BarricadeSlot> slot = go->AddComponent<BarricadeSlot>();
    slot->SetId(id);
    slot->data = data;
    slot->initialState = initialState;
    go->SetActive(true);
    Frame();
    return slot;
  }
  std::vector<std::unique_ptr<BarricadeData>> datas_;
};

}  // namespace kestrel::world::testing
