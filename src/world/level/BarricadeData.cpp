/*
 * Derives the board's sizes and anchor points from its prefabs and answers every query from that
 * one result. GetGeometry builds and keeps it, and the getters reach it through ValueOf, which
 * turns a missing geometry into a zero value. The stored points keep the offsets they were built
 * with, while the trigger sizes read the margins from the asset on each call.
 */
#include "world/level/BarricadeData.h"

#include "core/Log.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"

namespace kestrel::world {

using engine::Vector3;

Vector3 BarricadeGeometry::GetFrontCenterAtAnchor() const {
  const float lift = data ? data->CenterLift : 0.0f;
  return FrontCenter - Vector3(0, lift, 0);
}

// Mirroring leaves y alone, so the lift comes off the back centre just as it does off the front
// one.
Vector3 BarricadeGeometry::GetBackCenterAtAnchor() const {
  const float lift = data ? data->CenterLift : 0.0f;
  return GetBackCenter() - Vector3(0, lift, 0);
}

// Needs data set. A mesh 2 wide with the default margins gives 2 + 2 * 0.5 = 3 wide and 2 * (0.1 +
// 1) = 2.2 deep.
Vector3 BarricadeGeometry::GetTriggerSize() const {
  return {MeshSize.x + 2 * data->SideMargin, 1.0f, 2 * (data->FaceOffset + data->DepthMargin)};
}

// Here m.x and m.z are margins, but m.y is the full height: centred at m.y / 2, the box stands on
// y = 0.
engine::Bounds BarricadeGeometry::GetTriggerBounds(Vector3 m) const {
  return engine::Bounds(Vector3(0, m.y / 2, 0), Vector3(MeshSize.x + 2 * m.x, m.y, 2 * (data->FaceOffset + m.z)));
}

const BarricadeGeometry* BarricadeData::GetGeometry() const {
  if (geometry_) return geometry_.get();
  engine::Ref<engine::MeshFilter> filter = BoardPrefab ? BoardPrefab->GetComponent<engine::MeshFilter>() : nullptr;
  engine::Ref<engine::Mesh> mesh = filter ? filter->sharedMesh : nullptr;
  if (!mesh || !PivotPrefab) {
    Log::Error("barricade data " + name() + ": the board prefab with its mesh and the pivot prefab are needed");
    return nullptr;
  }
  auto g = std::make_unique<BarricadeGeometry>();
  const engine::Bounds bounds = mesh->bounds();
  g->data = this;
  g->MeshSize = bounds.size();
  const Vector3 p = BoardPrefab->transform()->localPosition();
  g->FrontAnchor = Vector3(p.x, p.y, p.z + FaceOffset);
  g->BackAnchor = BarricadeGeometry::Mirror(g->FrontAnchor);
  // The mesh's own centre is added because its origin need not be its middle.
  g->FrontCenter = Vector3(p.x, p.y + CenterLift, p.z + FaceOffset) + bounds.center;
  // Thickness replaces the depth of the mesh; only width and height come from its bounds.
  g->BoardSize = Vector3(bounds.size().x, bounds.size().y + ExtraHeight, Thickness);
  const Vector3 q = PivotPrefab->transform()->localPosition();
  g->FrontPivot = Vector3(q.x, q.y, q.z + FaceOffset);
  g->BackPivot = BarricadeGeometry::Mirror(g->FrontPivot);
  // Kept only once complete, so a failed build leaves nothing behind.
  geometry_ = std::move(g);
  return geometry_.get();
}

namespace {
// Each getter's lambda picks one value; without a geometry the same type is returned
// value-initialized.
template <class F>
auto ValueOf(const BarricadeData& data, F f) -> decltype(f(*data.GetGeometry())) {
  const BarricadeGeometry* g = data.GetGeometry();
  return g ? f(*g) : decltype(f(*g)){};
}
}  // namespace

Vector3 BarricadeData::GetBoardSize() const { return ValueOf(*this, [](auto& g) { return g.BoardSize; }); }
Vector3 BarricadeData::GetFrontAnchor() const { return ValueOf(*this, [](auto& g) { return g.FrontAnchor; }); }
Vector3 BarricadeData::GetBackAnchor() const { return ValueOf(*this, [](auto& g) { return g.BackAnchor; }); }
Vector3 BarricadeData::GetFrontPivot() const { return ValueOf(*this, [](auto& g) { return g.FrontPivot; }); }
Vector3 BarricadeData::GetBackPivot() const { return ValueOf(*this, [](auto& g) { return g.BackPivot; }); }
Vector3 BarricadeData::GetFrontCenter() const { return ValueOf(*this, [](auto& g) { return g.GetFrontCenter(); }); }
Vector3 BarricadeData::GetBackCenter() const { return ValueOf(*this, [](auto& g) { return g.GetBackCenter(); }); }
Vector3 BarricadeData::GetFrontCenterAtAnchor() const {
  return ValueOf(*this, [](auto& g) { return g.GetFrontCenterAtAnchor(); });
}
Vector3 BarricadeData::GetBackCenterAtAnchor() const {
  return ValueOf(*this, [](auto& g) { return g.GetBackCenterAtAnchor(); });
}
Vector3 BarricadeData::GetMeshSize() const { return ValueOf(*this, [](auto& g) { return g.MeshSize; }); }
Vector3 BarricadeData::GetTriggerSize() const { return ValueOf(*this, [](auto& g) { return g.GetTriggerSize(); }); }
// A constant that asks for no geometry: (0, 0.5, 0) puts the trigger, 1 high, between y = 0 and y
// = 1.
Vector3 BarricadeData::GetTriggerCenter() const { return BarricadeGeometry::GetTriggerCenter(); }
engine::Bounds BarricadeData::GetTriggerBounds(Vector3 margins) const {
  return ValueOf(*this, [&](auto& g) { return g.GetTriggerBounds(margins); });
}

}  // namespace kestrel::world
