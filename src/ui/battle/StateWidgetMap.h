#pragma once
// A battle prefab's table from (motion state, variant) to the interface
// element shown for it. The entries come from the prefab; Start turns them
// into the map, the first entry of a key winning. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Transform.h"

namespace kestrel::ui {

struct StateWidgetEntry {
  std::vector<int> states;
  int variant = 0;
  engine::Ref<engine::Transform> widget;
};

struct StateWidgetKey {
  int state = 0;
  int variant = 0;
  bool operator==(const StateWidgetKey&) const = default;
};

struct StateWidgetKeyHash {
  size_t operator()(const StateWidgetKey& k) const {
    return std::hash<int64_t>()((static_cast<int64_t>(k.state) << 32) ^ static_cast<uint32_t>(k.variant));
  }
};

class StateWidgetMap final : public engine::Behaviour {
 public:
  using Map = std::unordered_map<StateWidgetKey, engine::Ref<engine::Transform>, StateWidgetKeyHash>;
  static constexpr const char* kDuplicate = "state widget map: a second widget for state ";

  std::vector<StateWidgetEntry> entries;

  /// Refills the map from the entries; a key given twice is logged and keeps its first widget.
  void Build();
  const Map& GetMap() const { return map_; }
  /// The widget of (state, variant); null when there is none.
  engine::Ref<engine::Transform> Find(int state, int variant) const;

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new StateWidgetMap(*this));
  }
  void RemapReferences(const engine::CloneMap& map) override;

  /// The component and its entries for scene files ({"states": [..], "variant": n, "widget": "path"}).
  static void Register();

 protected:
  void Start() override { Build(); }

 private:
  Map map_;
};

}  // namespace kestrel::ui
