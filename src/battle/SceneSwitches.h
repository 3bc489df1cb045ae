#pragma once
// Two battle-scene components: the named-object switch, which turns its named
// children on and off, and the variant switcher, which shows one prepared
// variant of a battle object. Each exists at
// most once, in the battle scene. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/BattleSingleton.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "engine/Vector.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::battle {

/// Added to a switch child whose collider is a trigger: tells its listeners what enters and leaves.
class SwitchTriggerHandler final : public engine::Behaviour {
 public:
  engine::UiEvent<engine::Collider*> Entered;
  engine::UiEvent<engine::Collider*> Exited;
  void OnTriggerEnter(engine::Collider& other) override { Entered.Invoke(&other); }
  void OnTriggerExit(engine::Collider& other) override { Exited.Invoke(&other); }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new SwitchTriggerHandler(*this));
  }
};

class SceneObjectSwitch final : public BattleSingleton<SceneObjectSwitch> {
 public:
  /// Maps its children by name (the first of a repeated name stays); a child whose collider is a
  /// trigger gets a trigger handler (once).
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

class IVariantRule;

/// The gameplay component of one variant of a battle object.
class IVariantBody {
 public:
  virtual ~IVariantBody() = default;
  virtual engine::Vector3 GetAnchorPosition() const = 0;
  virtual engine::Quaternion GetAnchorRotation() const = 0;
  virtual bool IsEnabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  /// 0 to 100, growing with engine time at the body's rate.
  virtual float GetLevel() const = 0;
  /// The body's second state flag: set on the variants not in play.
  virtual void MarkInactive() = 0;
  /// Whether its run has finished; an unfinished one can be asked to start again.
  virtual bool IsDone() const = 0;
  virtual void RequestStart() = 0;
  /// A number the battle session passes on to the selected variant (ignored by default).
  virtual void ApplyValue(int32_t value) { (void)value; }
  /// Whether its first or its second state flag is set.
  virtual bool IsMarked() const { return false; }
  /// The rules the server's variant messages drive: the body itself when it has them, else none.
  virtual IVariantRule* GetRule();
};

/// A scene component that brings a variant body: an entry listed without a body takes the first
/// one found on its object (or below it).
class IVariantBodySource {
 public:
  virtual ~IVariantBodySource() = default;
  virtual IVariantBody* GetVariantBody() = 0;
};

struct VariantEntry {
  uint32_t Id = 0;
  engine::Ref<engine::GameObject> Object;
  IVariantBody* Body = nullptr;
};

/// The prepared variants of one battle object: shows the selected one, moves
/// itself to its anchor, and every frame drives the animator parameter from
/// its level (1 - level / 100).
class VariantSwitcher final : public BattleSingleton<VariantSwitcher> {
 public:
  static constexpr const char* kLevelParameter = "VariantLevel";

  std::vector<VariantEntry> Entries;
  engine::Ref<engine::Transform> Anchor;

  VariantSwitcher();
  uint32_t GetSelectedId() const { return selectedId_; }
  /// Built on first use in entry order (an entry without a body takes its object's body source's);
  /// a repeated id raises std::invalid_argument.
  const std::map<uint32_t, VariantEntry>& GetVariantTable();
  /// Shows and enables only the entry of the id and moves the anchor to it; an unknown id changes nothing.
  void Select(uint32_t id);
  /// Null before the first selection.
  IVariantBody* GetSelectedVariant();
  engine::Ref<engine::Animator> GetAnimator();
  /// The second state flag on every variant whose body is not enabled.
  void MarkInactiveVariants();
  /// Every entry not done is asked to start again.
  void RequestUnfinished();
  /// The player who owns the selected variant and the server's flag with it.
  void SetOwner(uint8_t player, bool flag) { owner_ = {player, flag}; }
  std::pair<uint8_t, bool> GetOwner() const { return owner_; }
  void Update() override;

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new VariantSwitcher(*this));
  }
  /// A switcher instantiated from a prefab switches the instance's variants: its entries and anchor
  /// point into the new tree, and what it had found in the original is looked up again.
  void RemapReferences(const engine::CloneMap& map) override;

 private:
  std::map<uint32_t, VariantEntry> table_;
  bool tableBuilt_ = false;
  uint32_t selectedId_ = 1;
  bool hasSelection_ = false;
  IVariantBody* selectedBody_ = nullptr;
  engine::Ref<engine::Animator> animator_;
  int parameterHash_ = 0;
  std::pair<uint8_t, bool> owner_{0, false};
};

}  // namespace kestrel::battle
