#pragma once
// The battle map's prefab parts for tests, benchmarks and fuzz targets: the
// panel's rectangle (label, map area with its content, floor and button
// templates and the marker layer with one icon template per marker kind) and
// the dock.
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/battle/map/BattleMapPanel.h"

namespace kestrel::testing {

inline engine::Ref<engine::GameObject> MapNode(const std::string& name, const engine::Ref<engine::GameObject>& parent) {
  auto go = engine::GameObject::Create(name);
  if (parent) go->transform()->SetParent(parent->transform(), false);
  engine::RectTransform::Of(go);
  return go;
}

inline engine::Ref<engine::GameObject> MapImage(const std::string& name, const engine::Ref<engine::GameObject>& parent) {
  auto go = MapNode(name, parent);
  go->AddComponent<engine::Image>();
  return go;
}

/// One icon template: the base's arrows and the kinds' icons.
inline void MapIconTemplate(const std::string& name, const engine::Ref<engine::GameObject>& layer) {
  auto icon = MapNode(name, layer);
  MapImage(ui::MapMarker::kFacingArrowPath, icon);
  auto floorArrow = MapNode(ui::MapMarker::kFloorArrowPath, icon);
  MapImage("Up", floorArrow);
  MapImage("Down", floorArrow);
  for (const char* part : {ui::IconMarker::kIconPath, ui::IconMarker::kAltIconPath, "IconA", "IconB"}) MapImage(part, icon);
}

struct MapPrefab {
  engine::Ref<engine::GameObject> panel, map, content, dock;

  explicit MapPrefab(const engine::Ref<engine::GameObject>& parent) {
    panel = MapNode("Panel", parent);
    MapNode(ui::BattleMapPanel::kLabelPath, panel)->AddComponent<engine::Text>();
    map = MapNode(ui::BattleMapPanel::kMapPath, panel);
    map->AddComponent<engine::CanvasGroup>();
    content = MapNode(ui::BattleMapPanel::kContentPath, map);
    engine::RectTransform::Of(content)->SetSizeDelta({2160, 1080});
    MapImage("FloorImage", MapNode("Floors", content));
    auto button = MapImage("FloorButton", MapNode("Buttons", content));
    MapNode(ui::BattleMapPanel::kButtonLabelPath, button)->AddComponent<engine::Text>();
    MapNode(ui::BattleMapPanel::kFullModeChild, content);
    MapNode(ui::BattleMapPanel::kCloseButtonPath, content);
    auto layer = MapNode(ui::BattleMapPanel::kMarkerLayerPath, map);
    for (const auto& [kind, name] : ui::MapMarkerKinds::kNamed) MapIconTemplate(name, layer);
    dock = MapImage("Dock", parent);
    engine::RectTransform::Of(dock)->SetSizeDelta({300, 300});
  }
  engine::Ref<engine::RectTransform> First() const { return engine::RectTransform::Of(panel); }
  engine::Ref<engine::RectTransform> Second() const { return engine::RectTransform::Of(dock); }
};

/// Floors 0 to count - 1, each 3 units above the last, 100 by 2 map units.
inline ui::MapAsset MapFloors(int count) {
  ui::MapAsset asset;
  for (int i = 0; i < count; ++i) {
    ui::MapFloorEntry f;
    f.id = i;
    f.displayName = "F" + std::to_string(i);
    f.baseHeight = 3.0f * i;
    f.sizeA = 100;
    f.sizeB = 2;
    asset.floors.push_back(f);
  }
  return asset;
}

}  // namespace kestrel::testing
