#pragma once
// Short texts that pop in, rise and fade out, stacked above each other, on
// three curves over unscaled time, from a pool of clones of one template;
// and the view that hosts the hint presenter of hint type 1. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

class GroupHintHandler;

struct FloatingTextItem {
  float startTime = 0;
  float delay = 0;
  float rise = 0;
  engine::Ref<engine::Text> text;
  engine::Ref<engine::RectTransform> rect;
};

class FloatingTextList final : public engine::Behaviour {
 public:
  engine::AnimationCurve riseCurve = engine::AnimationCurve::Linear(0, 0, 3, 40);
  engine::AnimationCurve alphaCurve = engine::AnimationCurve::Linear(1, 1, 3, 0);
  engine::AnimationCurve scaleCurve = engine::AnimationCurve::Linear(0, 0, 0.25f, 1);
  engine::Ref<engine::GameObject> templateObject;

  void Awake() override;
  void Update() override;
  /// Nothing while the component is disabled.
  void Add(const std::string& text, engine::Color colour, float delay);
  void HideAll();

  const std::vector<FloatingTextItem>& active() const { return active_; }
  size_t pooled() const { return pool_.size(); }
  int createdCount() const { return createdCount_; }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new FloatingTextList(*this));
  }

 private:
  FloatingTextItem& TakeItem();
  void Recycle(size_t index);

  std::vector<FloatingTextItem> active_;
  std::vector<FloatingTextItem> pool_;
  std::vector<engine::Keyframe> riseKeys_, alphaKeys_, scaleKeys_;
  bool keysTaken_ = false;
  engine::Ref<engine::RectTransform> container_;
  int createdCount_ = 0;
};

class HintListView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "HintListView";
  static constexpr const char* kListPath = "HintList";
  static constexpr int kHintType = 1;

  HintListView();
  void OnBindControls() override;
  void OnUpdate() override;
  void OnHide() override;
  void OnDestroying() override;
  void DoRefresh() override;
  GroupHintHandler* presenter() { return presenter_.get(); }

 private:
  std::shared_ptr<GroupHintHandler> presenter_;
};

}  // namespace kestrel::ui
