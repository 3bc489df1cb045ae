#pragma once
// An interface root with layers for view tests, whose prefab source makes an
// empty object per prefab path (or what the test's maker returns) and records
// the paths asked for. Header only: it needs the ui library, which the test
// support library does not link.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "ui/UIRoot.h"
#include "ui/ViewManager.h"

namespace kestrel::testing {

class ViewStage {
 public:
  using Maker = std::function<engine::Ref<engine::GameObject>(const std::string& path)>;

  explicit ViewStage(std::initializer_list<int> layers = {0, 1, 2, 3, 4, 5, 6, 10}, Maker maker = nullptr)
      : maker_(std::move(maker)) {
    ui::UIRoot::SetPrefabSource({[this](const std::string& path) -> engine::Ref<engine::GameObject> {
                                   asked.push_back(path);
                                   if (maker_) return maker_(path);
                                   return engine::GameObject::Create(path.substr(path.rfind('/') + 1));
                                 },
                                 [this](const std::string& path) { released.push_back(path); }});
    root = ui::UIRoot::Get();
    for (int id : layers) root->CreateLayer(id, "Layer" + std::to_string(id), false, false);
  }
  ~ViewStage() {
    ui::ViewManager::GetInstance().CloseAll();
    ui::UIRoot::SetPrefabSource({});
  }
  void SetMaker(Maker maker) { maker_ = std::move(maker); }

  /// The names of a layer root's children, in sibling order.
  std::vector<std::string> Siblings(int layer) const {
    std::vector<std::string> names;
    auto t = root->GetLayerRoot(layer);
    for (int i = 0; t && i < t->childCount(); ++i) names.push_back(t->GetChild(i)->gameObject()->name());
    return names;
  }

  engine::Ref<ui::UIRoot> root;
  std::vector<std::string> asked;
  std::vector<std::string> released;

 private:
  Maker maker_;
};

}  // namespace kestrel::testing
