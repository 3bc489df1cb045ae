#pragma once
// Small components that prefabs wire up: a text box that grows with its text
// up to a maximum width and then wraps, a rect that follows another graphic's
// layout size, two switches that mirror a toggle onto other objects, and a
// relay that forwards a call to a component of another object. Main thread only.

#include <vector>

#include "engine/Behaviour.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Selectable.h"

namespace kestrel::ui {

/// Lets the object's content size fitter follow its text until the text's
/// preferred width reaches `maxWidth`; from there the width is fixed and the
/// text wraps. The parent's layout is marked whenever the preferred width changes.
class TextWidthLimiter final : public engine::Behaviour {
 public:
  int maxWidth = 600;

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new TextWidthLimiter(*this));
  }

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Ref<engine::Text> text_;
  engine::Ref<engine::ContentSizeFitter> fitter_;
  engine::Ref<engine::RectTransform> rect_;
  engine::Ref<engine::RectTransform> parentRect_;
  bool noText_ = true;
  bool noFitter_ = true;
  bool hasParent_ = false;
  float lastWidth_ = 0;
};

/// While enabled, mirrors its toggle through Apply: at once, and on each change.
class ToggleSwitch : public engine::Behaviour {
 public:
  engine::Ref<engine::Toggle> toggle;

  virtual void Apply(bool on) = 0;

 protected:
  ToggleSwitch() = default;
  // A copy starts unsubscribed: the subscription belongs to the original.
  ToggleSwitch(const ToggleSwitch& other) : engine::Behaviour(other), toggle(other.toggle) {}
  /// Whether everything Apply needs is set.
  virtual bool Ready() const { return static_cast<bool>(toggle); }
  void OnEnable() override;
  void OnDisable() override;

 private:
  // The toggle subscribed to, kept so a reassigned toggle is still unsubscribed.
  engine::Ref<engine::Toggle> subscribed_;
  int token_ = 0;
};

/// Shows `onObjects` and hides `offObjects` when the toggle is on, and the
/// other way round when it is off.
class ToggleActiveSwitch final : public ToggleSwitch {
 public:
  std::vector<engine::Ref<engine::GameObject>> onObjects;
  std::vector<engine::Ref<engine::GameObject>> offObjects;

  void Apply(bool on) override;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ToggleActiveSwitch(*this));
  }
};

/// Copies the local pose of `onPose` or `offPose` onto `target` as the toggle
/// turns on or off. With any of the four references missing it does nothing.
class ToggleTransformSwitch final : public ToggleSwitch {
 public:
  engine::Ref<engine::Transform> target;
  engine::Ref<engine::Transform> onPose;
  engine::Ref<engine::Transform> offPose;

  void Apply(bool on) override;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ToggleTransformSwitch(*this));
  }

 protected:
  bool Ready() const override { return toggle && target && onPose && offPose; }
};

/// Sizes its own rect from the layout size of `source` (plus an extra) when
/// the layout pass asks. Modes per axis: 0 none, 1 the source's minimum size,
/// anything else its preferred size. While enabled it follows the source's
/// dirty-layout callback, marking its rect for the next pass.
class SourceSizeFitter final : public engine::Behaviour, public engine::ILayoutController {
 public:
  int horizontalMode = 0;
  int verticalMode = 0;
  float horizontalExtra = 0;
  float verticalExtra = 0;
  engine::Ref<engine::Graphic> source;

  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  /// Marks the own rect for the next layout pass.
  void SetDirty();
  void OnEnable() override;
  void OnDisable() override;

  std::unique_ptr<engine::Component> Clone() const override;

 private:
  void FitAxis(engine::RectTransform::Axis axis, int mode, float extra);
  engine::Ref<engine::RectTransform> Rect();

  engine::Ref<engine::RectTransform> rect_;
  // Where the callback went, so a source reassigned while enabled is still left.
  engine::Ref<engine::Graphic> followed_;
  int token_ = 0;
};

/// What a component offers to ComponentCallRelay.
class ICallRelayTarget {
 public:
  virtual ~ICallRelayTarget() = default;
  virtual engine::Ref<engine::Object> RelayCall() = 0;
};

/// Forwards a call to the relay target component on `target`'s object.
class ComponentCallRelay final : public engine::Behaviour {
 public:
  engine::Ref<engine::Component> target;

  /// The relay target component on the target's object, found once and cached;
  /// null when there is no target or it holds none.
  ICallRelayTarget* GetTarget();
  /// The relay target's answer; null without a target or relay target.
  engine::Ref<engine::Object> Invoke();
  /// Placeholders prefabs may call; they do nothing.
  void Notify() {}
  void NotifyValue(float value) { (void)value; }

  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override { target = map.Remap(target); }

 private:
  engine::Ref<engine::Component> cached_;
};

}  // namespace kestrel::ui
