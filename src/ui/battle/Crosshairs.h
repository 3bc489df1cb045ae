#pragma once
// The heads-up crosshair: one at a time, chosen by crosshair id and made
// from that id's prefab by the crosshair manager, which passes every change
// as a style record. The plain widget has four arms pushed apart by the
// spread, two feedback animations, a colour by aim state and show/hide by
// scale; the lock-on variant (id 11) has two side bars, a label and one
// screen marker per tracked target instead, and turns red while it tracks.
// Main thread only.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "character/core/Character.h"
#include "engine/Animation.h"
#include "engine/Camera.h"
#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/Text.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::util {
class CrosshairArms;
}

namespace kestrel::ui {

struct CrosshairStyle {
  /// 2 green, 1 red, anything else white.
  std::optional<int> colorType;
  std::optional<bool> hidden;
  /// 0 plays feedback A, 1 feedback B.
  std::optional<int> feedback;
  /// The largest int empties the label.
  std::optional<int> labelTextId;
  std::optional<engine::Color> labelColor;
  engine::FormatArg labelArgument;
  /// The tracked targets' bones; null keeps the previous targets.
  std::shared_ptr<const std::vector<character::BoneRef>> targetSource;
};

class CrosshairWidget {
 public:
  static constexpr const char* kBodyPath = "Body";
  static constexpr const char* kArmPaths[4] = {"Left", "Right", "Up", "Down"};
  static constexpr const char* kFeedbackAPath = "FeedbackA";
  static constexpr const char* kFeedbackBPath = "FeedbackB";
  static constexpr const char* kFeedbackAClip = "CrosshairFeedbackA";
  static constexpr const char* kFeedbackBClip = "CrosshairFeedbackB";

  explicit CrosshairWidget(engine::Ref<engine::GameObject> instance) : CrosshairWidget(std::move(instance), true) {}
  virtual ~CrosshairWidget() = default;
  CrosshairWidget(const CrosshairWidget&) = delete;
  CrosshairWidget& operator=(const CrosshairWidget&) = delete;

  virtual void Bind();
  virtual void SetShown(bool shown);
  virtual void SetSpread(float spread);
  virtual void Tick() {}
  virtual void SetVisible(bool visible) { SetShown(visible); }
  virtual void SetColor(const engine::Color& colour);
  virtual void PlayFeedback(int kind);
  virtual void ApplyStyle(const CrosshairStyle& style);
  virtual bool HasTargets() const { return false; }
  static engine::Color ColorFromType(int type);

  int id = 0;
  const engine::Ref<engine::GameObject>& gameObject() const { return gameObject_; }
  const engine::Ref<engine::Transform>& bodyTransform() const { return bodyTransform_; }
  const engine::Ref<engine::Renderer>& bodyRenderer() const { return bodyRenderer_; }
  const std::vector<engine::Ref<engine::Image>>& colourSet() const { return colourSet_; }
  const engine::Ref<engine::Animation>& feedbackA() const { return feedbackA_; }
  const engine::Ref<engine::Animation>& feedbackB() const { return feedbackB_; }

 protected:
  CrosshairWidget(engine::Ref<engine::GameObject> instance, bool bind);

  engine::Ref<engine::GameObject> gameObject_;
  engine::Ref<engine::Transform> transform_;
  engine::Ref<engine::GameObject> body_;
  engine::Ref<engine::Transform> bodyTransform_;
  engine::Ref<engine::Renderer> bodyRenderer_;
  engine::Ref<util::CrosshairArms> spread_;
  std::vector<engine::Ref<engine::Image>> colourSet_;
  engine::Ref<engine::Animation> feedbackA_, feedbackB_;
};

class TargetMarkerCrosshair final : public CrosshairWidget {
 public:
  static constexpr int kCrosshairId = 11;
  static constexpr const char* kLeftBarPath = "LeftBar";
  static constexpr const char* kRightBarPath = "RightBar";
  static constexpr const char* kLabelPath = "Label";
  static constexpr const char* kMarkerParentPath = "Markers";
  static constexpr const char* kMarkerTemplatePath = "Markers/Template";
  static constexpr int kStackCapacity = 10;

  explicit TargetMarkerCrosshair(engine::Ref<engine::GameObject> instance);
  void Bind() override;
  void Tick() override;
  void ApplyStyle(const CrosshairStyle& style) override;
  bool HasTargets() const override { return trackedCount_ > 0; }
  void SetLabel(const CrosshairStyle& style);

  const engine::Ref<engine::Text>& label() const { return label_; }
  const std::vector<engine::Ref<engine::Transform>>& shownMarkers() const { return shown_; }
  const std::vector<engine::Ref<engine::Transform>>& freeMarkers() const { return free_; }
  int trackedCount() const { return trackedCount_; }

 private:
  engine::Ref<engine::RectTransform> leftBar_, rightBar_;
  engine::Ref<engine::Text> label_;
  engine::Ref<engine::Transform> markerParent_;
  engine::Ref<engine::GameObject> markerTemplate_;
  std::vector<engine::Ref<engine::Transform>> shown_, free_;
  std::shared_ptr<const std::vector<character::BoneRef>> targets_;
  engine::Ref<engine::Camera> camera_;
  int trackedCount_ = 0;
};

/// Makes the crosshair of an id from its prefab ("ui/battle/crosshairs/Crosshair_<id>") under its root,
/// keeps one widget per id and drives the current one.
class CrosshairManager {
 public:
  static constexpr const char* kPrefabFormat = "ui/battle/crosshairs/Crosshair_{0}";

  explicit CrosshairManager(engine::Ref<engine::Transform> root) : root_(std::move(root)) {}
  /// The id's widget, made on first use; null (logged) without its prefab.
  CrosshairWidget* CreateCrosshair(int crosshairId);
  /// Shows the id's widget and hides the others.
  CrosshairWidget* Show(int crosshairId);
  CrosshairWidget* Current() const { return current_; }
  void ApplyStyle(const CrosshairStyle& style);
  void SetSpread(float spread);
  void Tick();

 private:
  engine::Ref<engine::Transform> root_;
  std::map<int, std::unique_ptr<CrosshairWidget>> widgets_;
  CrosshairWidget* current_ = nullptr;
};

}  // namespace kestrel::ui
