#pragma once
// Opens a view the way the program does: by its id, through the program's id
// table, from the sample data's prefab, with the component types registered
// as the program registers them at start-up. Header only: it needs the app
// library, which a test binary that uses it links.
#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <string>

#include "app/boot/ClientBoot.h"
#include "app/boot/ViewIdTable.h"
#include "presentation/graph/GraphAssets.h"
#include "support/SamplePrefab.h"
#include "support/ViewStage.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"

namespace kestrel::testing {

inline bool SampleViewPrefabExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(SourceDir() / "data" / "Resources" / (path + ".prefab"), ec);
}

/// The sample data's prefab of a view path ("prefabs/ui/<name>"); an empty
/// object, as a missing asset is, for a path with no shipped prefab.
inline engine::Ref<engine::GameObject> ShippedViewPrefab(const std::string& path) {
  const std::string name = path.substr(path.rfind('/') + 1);
  if (auto sample = SampleViewPrefab(name)) return sample;
  return engine::GameObject::Create(name);
}

/// Points the stage at the shipped prefabs (`other` makes, by name, those the
/// sample data lacks) and binds every view id as the program does.
inline void UseShippedViews(ViewStage& stage, ViewStage::Maker other = nullptr) {
  static const bool registered = [] {
    app::ClientBoot::RegisterTypes();
    ::kestrel::RegisterGraphAssets();  // the animator on prefabs, as the program's wiring registers it
    return true;
  }();
  (void)registered;
  stage.SetMaker([other = std::move(other)](const std::string& path) {
    if (other && !SampleViewPrefabExists(path)) return other(path.substr(path.rfind('/') + 1));
    return ShippedViewPrefab(path);
  });
  ui::ViewTypeMap::Clear();
  EXPECT_EQ(app::ViewIdTable::Install(), 0) << "every view id has its class";
}

/// Opens view `id` through the view manager and returns it as the class the
/// id must be bound to (null, with a failure, when it is bound to another).
template <class V>
V* OpenViewById(int id, int layer, const std::any& data = std::any()) {
  const auto type = ui::ViewTypeMap::GetType(id);
  EXPECT_TRUE(type && *type == typeid(V)) << "view id " << id << " is bound to " << (type ? type->name() : "nothing");
  ui::ViewCommandTarget(&ui::ViewManager::GetInstance()).Open(id, layer, true, data);
  return ui::ViewManager::GetInstance().GetView<V>();
}

}  // namespace kestrel::testing
