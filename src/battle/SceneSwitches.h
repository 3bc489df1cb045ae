#pragma once
// Two battle-scene components the scripts reach: the named-object switch,
// which turns its named children on and off, and the variant switcher, whose
// entries can be asked to start again while they are not done. Each exists at
// most once, in the battle scene. Main thread only.

#include <map>
#include <string>
#include <vector>

#include "core/BattleSingleton.h"
#include "engine/GameObject.h"

namespace kestrel::battle {

class SceneObjectSwitch final : public BattleSingleton<SceneObjectSwitch> {
 public:
  /// Maps its children by name (the first of a repeated name stays).
  void Start() override;
  /// Activates or deactivates the named child; nothing for a name it does not hold.
  void SetActive(const std::string& name, bool active);
  size_t Count() const { return children_.size(); }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new SceneObjectSwitch(*this));
  }

 private:
  std::map<std::string, engine::Ref<engine::GameObject>> children_;
};

/// One entry of the variant switcher: its component's state.
class IVariantEntry {
 public:
  virtual ~IVariantEntry() = default;
  virtual bool IsDone() const = 0;
  /// Asks the component to start its variant again.
  virtual void RequestStart() = 0;
};

class VariantSwitcher final : public BattleSingleton<VariantSwitcher> {
 public:
  void AddEntry(IVariantEntry* entry) { entries_.push_back(entry); }
  void RemoveEntry(IVariantEntry* entry);
  /// Every entry not done is asked to start again.
  void RequestUnfinished();

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new VariantSwitcher(*this));
  }

 private:
  std::vector<IVariantEntry*> entries_;
};

}  // namespace kestrel::battle
