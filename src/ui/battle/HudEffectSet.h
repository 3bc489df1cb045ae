#pragma once
// A few named effect objects of a heads-up view, made from prefabs under one
// parent, with one of them current: the view switches the current one on
// (and updates it every frame) or off, and asks whether it is ready (its
// source says so). Main thread only.

#include <map>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "session/AssetProvider.h"

namespace kestrel::battle {
class HudEffectSource;
}

namespace kestrel::ui {

class HudEffectSet {
 public:
  static constexpr const char* kPrefabFolder = "ui/effects/";

  HudEffectSet(session::AssetHolder& assets, battle::HudEffectSource* source, engine::Ref<engine::Transform> parent)
      : assets_(assets), source_(source), parent_(std::move(parent)) {}

  /// Instantiates each named prefab under the parent, reset and hidden; a
  /// missing prefab is logged and left out. The first loaded becomes current.
  void Load(const std::vector<std::string>& names);
  /// False (nothing changes) for a name not loaded.
  bool SetCurrent(const std::string& name);
  bool HasCurrent() const { return current_ != nullptr; }
  const std::string& GetCurrentName() const { return currentName_; }
  void SwitchOn();
  void SwitchOff();
  bool IsOn() const { return on_; }
  /// Ready when there is a current effect and the source (if any) says so.
  bool IsReady() const;
  engine::Ref<engine::GameObject> Find(const std::string& name) const;

 private:
  session::AssetHolder& assets_;
  battle::HudEffectSource* source_;
  engine::Ref<engine::Transform> parent_;
  std::map<std::string, engine::Ref<engine::GameObject>> effects_;
  engine::Ref<engine::GameObject> current_;
  std::string currentName_;
  bool on_ = false;
};

}  // namespace kestrel::ui
