#pragma once
// The two hint handlers a view owns for its hint canvas. GroupHintHandler
// shows at most one hint per group: a new one replaces the shown one only
// when its priority is not lower, and a repeat of a hint still showing
// restarts it. ScrollHintHandler shows scroll items in per-group stacks of
// three. Slots are child objects named by their group number. The owning
// view calls Update every frame; a disabled handler ignores new requests but
// keeps finishing what it shows. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Transform.h"
#include "ui/panels/hints/HintCenter.h"
#include "ui/panels/hints/HintPool.h"

namespace kestrel::ui {

/// A slot object's name as its group: a decimal integer (leading zeros
/// allowed), else std::invalid_argument.
int ParseHintSlotKey(const std::string& name);

class GroupHintHandler final : public HintHandler {
 public:
  /// The child of the canvas root that holds the slots, and the one preloaded views wait under.
  static constexpr const char* kSlots = "Slots";
  static constexpr const char* kPreload = "Preload";
  /// The prefabs it preloads; entries 9 and 10 are the scroll handler's.
  static const std::vector<std::string>& PreloadPaths();

  /// Slots from the canvas; a duplicate or non-numeric slot name raises std::invalid_argument.
  explicit GroupHintHandler(const engine::Ref<engine::Transform>& canvas);

  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  bool enabled() const { return enabled_; }
  void Init(std::shared_ptr<HintPresenterPool> pool, bool preload) override;
  void Show(const HintRequest& request, bool forceNew) override;
  void HideGroup(int group) override;
  void Hide(int hintId) override;
  void Clear() override;
  void Release() override;
  /// Steps the shown entities on the unscaled frame time.
  void Update();
  void Update(float dt);

  const std::vector<std::shared_ptr<HintEntity>>& entities() const { return entities_; }
  const HintSlot* Slot(int group) const;
  const std::shared_ptr<HintPresenterPool>& pool() const { return pool_; }

 private:
  void RefreshSnapshot();
  /// Finishes and removes the first active entity of the group.
  void FinishFirstOfGroup(int group);
  void HideAll();

  bool dirty_ = false;
  std::vector<std::shared_ptr<HintEntity>> entities_;
  std::vector<std::shared_ptr<HintEntity>> snapshot_;
  std::vector<std::shared_ptr<HintEntity>> scratch_;  // the entities of a group being replaced
  std::map<int, HintSlot> slotsByGroup_;
  std::shared_ptr<HintPresenterPool> pool_;
  bool enabled_ = false;
  engine::Ref<engine::Transform> preloadParent_;
};

class ScrollHintHandler final : public DefaultHintHandler {
 public:
  static constexpr const char* kPreload = "Preload";
  static const std::vector<std::string>& PreloadPaths();

  /// Slots are the grandchildren of the canvas root (except under the preload child).
  explicit ScrollHintHandler(const engine::Ref<engine::Transform>& canvas);

  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  bool enabled() const { return enabled_; }
  void Init(std::shared_ptr<HintPresenterPool> pool, bool preload) override;
  void Show(const HintRequest& request) override;
  void Clear() override;
  void Release() override;
  /// Steps the stacks on the scaled frame time.
  void Update();
  void Update(float dt);

  const std::vector<std::unique_ptr<HintStack>>& stacks() const { return stacks_; }
  const std::shared_ptr<HintPresenterPool>& pool() const { return pool_; }

 private:
  bool enabled_ = false;
  bool dirty_ = false;
  std::vector<std::unique_ptr<HintStack>> stacks_;
  std::vector<HintStack*> stacksSnapshot_;
  std::map<int, HintSlot> slotsByGroup_;
  std::shared_ptr<HintPresenterPool> pool_;
  engine::Ref<engine::Transform> preloadParent_;
};

}  // namespace kestrel::ui
