#pragma once
// The heads-up crosshair: one at a time, chosen by crosshair id and made
// from that id's prefab by the crosshair manager, which passes every change
// as a style record. The plain widget has four arms pushed apart by the
// spread, two feedback animations, a colour by aim state and show/hide by
// scale; the lock-on variant (id 11) has two side bars, a label and one
// screen marker per tracked target instead, and turns red while it tracks.
// The battle controls' panel switcher makes them and drives the current one.
// Main thread only.

#include <array>
#include <cstdint>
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
#include "ui/framework/PanelSwitcher.h"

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

/// A crosshair as one panel of the battle controls' kind-keyed switcher, which
/// is the crosshair manager: it takes the crosshair id from the aim state,
/// places the prefab the id's table row names, keeps one panel per id and
/// passes the view's operations to the current one, which drives its widget.
class CrosshairPanel final : public SwitchedPanel {
 public:
  /// The switcher's panel factory: the lock-on variant for id 11, the plain widget otherwise.
  static std::unique_ptr<SwitchedPanel> Make(int crosshairId, const engine::Ref<engine::GameObject>& instance);

  CrosshairPanel(const engine::Ref<engine::GameObject>& instance, std::unique_ptr<CrosshairWidget> widget);
  /// A close (empty hands) hides the crosshair until its id is shown again.
  void Close(const PanelState& state) override;
  void SetOn(bool on) override;
  void SetSize(float size) override;
  void Redraw() override;
  void SetShown(bool shown) override;

  CrosshairWidget& widget() const { return *widget_; }

 private:
  std::unique_ptr<CrosshairWidget> widget_;
};

}  // namespace kestrel::ui
