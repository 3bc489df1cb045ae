#pragma once
// Two small battle views: the scene picture shown while the battle starts
// (for players not on team 2 it waits for battle phase 2, then opens the
// follow-up view and takes itself off), and the status widget view that
// hosts one status widget for the battle's status object and updates it
// every frame once the battle phase is known. Main thread only.

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "battle/context/ContextEvent.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "ui/BaseView.h"

namespace kestrel::battle {
class BattleContext;
}

namespace kestrel::ui {

/// What a status widget shows of the battle's status object.
class IBattleStatus {
 public:
  virtual ~IBattleStatus() = default;
  virtual std::string GetStatusText() const = 0;
  /// 0 to 1.
  virtual float GetProgress() const = 0;
};

/// The running battle's phase clock as a status: the time left as "m:ss"
/// and the share of the phase still to run. Without a battle (or a phase
/// of no length) it shows "0:00" and an empty fill.
class PhaseClockStatus final : public IBattleStatus {
 public:
  std::string GetStatusText() const override;
  float GetProgress() const override;
};

/// The heads-up widget of one status object: its text and fill.
class BattleStatusWidget {
 public:
  static constexpr const char* kTextPath = "Text";
  static constexpr const char* kFillPath = "Fill";
  BattleStatusWidget(std::shared_ptr<const IBattleStatus> status, engine::Ref<engine::GameObject> widget);
  void Start();
  void Update();
  /// Destroys the widget's object.
  void Release();
  const engine::Ref<engine::GameObject>& widget() const { return widget_; }
  const std::shared_ptr<const IBattleStatus>& status() const { return status_; }

 private:
  std::shared_ptr<const IBattleStatus> status_;
  engine::Ref<engine::GameObject> widget_;
  engine::Ref<engine::Text> text_;
  engine::Ref<engine::Image> fill_;
};

class ScenePictureView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "ScenePictureView";
  static constexpr const char* kPicturePath = "Picture";
  /// Entry 13 of the view id table.
  static constexpr int kFollowUpView = 12;

  ScenePictureView();
  void OnBindControls() override;
  void OnAddListeners() override;
  void OnDestroying() override;
  void OnPhaseChanged(const std::optional<int32_t>& phase);
  const engine::Ref<engine::Image>& picture() const { return picture_; }

 private:
  void RemoveHandler();
  engine::Ref<engine::Image> picture_;
  battle::BattleContext* subscribed_ = nullptr;
  battle::ContextEvent<std::optional<int32_t>, std::optional<int32_t>>::HandlerType phase_;
};

class StatusWidgetView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "StatusWidgetView";
  static constexpr const char* kContainerPath = "Container";
  static constexpr const char* kTemplatePath = "Template";
  using StatusSource = std::function<std::shared_ptr<const IBattleStatus>()>;

  /// The battle's status object (none without a source).
  static void SetStatusSource(StatusSource source);

  StatusWidgetView();
  void OnBindControls() override;
  void OnInit() override;
  /// A status object as the open parameter builds its widget.
  void OnShow(const std::any& data) override;
  void OnUpdate() override;
  void OnDestroying() override;
  void Build(std::shared_ptr<const IBattleStatus> status);
  BattleStatusWidget* widget() const { return widget_.get(); }

 private:
  engine::Ref<engine::Transform> container_;
  engine::Ref<engine::GameObject> template_;
  std::unique_ptr<BattleStatusWidget> widget_;
};

}  // namespace kestrel::ui
