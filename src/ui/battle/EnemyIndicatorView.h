#pragma once
// An indicator over every character of the other side: made when the
// character is created in the battle, placed each frame at its screen point
// while it is in the camera's view and the view is switched on (its data
// hook takes a bool), hidden otherwise, and removed for good when the
// character goes or is blocked. Main thread only.

#include <deque>
#include <memory>
#include <vector>

#include "battle/context/ContextEvent.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "ui/BaseView.h"

namespace kestrel::battle {
class IBattleCharacter;
class BattleContext;
}

namespace kestrel::ui {

class EnemyIndicatorView;

class EnemyIndicator {
 public:
  EnemyIndicator(EnemyIndicatorView* view, engine::Ref<engine::GameObject> object, battle::IBattleCharacter* character);
  void Show();
  /// False once the character is gone or blocked; otherwise places or hides the indicator.
  bool Track();
  void Destroy();
  const engine::Ref<engine::GameObject>& object() const { return object_; }
  const engine::Ref<engine::RectTransform>& rect() const { return rect_; }
  battle::IBattleCharacter* character() const { return character_; }

 private:
  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::RectTransform> rect_;
  battle::IBattleCharacter* character_;
  EnemyIndicatorView* view_;
};

class EnemyIndicatorView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "EnemyIndicatorView";
  static constexpr const char* kRootPath = "Markers";
  static constexpr const char* kTemplatePath = "Indicator";
  static constexpr int kPoolSize = 2;

  EnemyIndicatorView();
  void OnBindControls() override;
  void OnAddListeners() override;
  void OnDestroying() override;
  /// [bool] switches the indicators on or off; other data warns and changes nothing.
  void OnMessage(BaseView* sender, const ViewArgs& args) override;
  void OnUpdate() override;

  void OnCharacterCreated(battle::IBattleCharacter* character);
  bool IsIndicating() const { return enabled_; }
  const std::vector<std::shared_ptr<EnemyIndicator>>& indicators() const { return indicators_; }
  size_t poolSize() const { return pool_.size(); }

 private:
  engine::Ref<engine::GameObject> TakeObject();
  void RemoveIndicator(const std::shared_ptr<EnemyIndicator>& indicator);
  void Unsubscribe();

  engine::Ref<engine::RectTransform> indicatorRoot_;
  engine::Ref<engine::GameObject> template_;
  bool enabled_ = false;
  bool dirty_ = false;
  std::vector<std::shared_ptr<EnemyIndicator>> indicators_;
  std::vector<std::shared_ptr<EnemyIndicator>> frameIndicators_;
  std::deque<engine::Ref<engine::GameObject>> pool_;
  battle::BattleContext* subscribed_ = nullptr;
  battle::ContextEvent<battle::IBattleCharacter*>::HandlerType createdHandler_;
};

}  // namespace kestrel::ui
