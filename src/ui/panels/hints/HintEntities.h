#pragma once
// Hint entities present one request on one view object (an instance of the
// hint's prefab): they fill its texts, colours and icon, time the hint on the
// real-time clock through delay, fade-in, shown, fade-out, hidden and done,
// and go back to their pool when finished. Construction is the whole
// initialisation and the pool reruns it on reuse (Init), so nothing of an
// earlier use survives. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "engine/Vector.h"
#include "engine/ui/Graphic.h"
#include "ui/panels/hints/HintRequests.h"

namespace kestrel::ui {

class HintPresenterPool;
class AtlasImage;

class HintEntity : public std::enable_shared_from_this<HintEntity> {
 public:
  virtual ~HintEntity() = default;
  virtual const HintRequest& Request() const = 0;
  virtual void SetPool(std::weak_ptr<HintPresenterPool> pool) = 0;
  /// True from construction until finished.
  virtual bool IsActive() const = 0;
  virtual void Start() = 0;
  /// One step; false once the entity is done.
  virtual bool Update(float dt) = 0;
  /// Back to the pool, or the view destroyed without one.
  virtual void Finish() = 0;
  virtual void OnRecycle() = 0;
  virtual engine::Ref<engine::GameObject> View() const = 0;
  /// The construction: a new view object and request.
  virtual void Init(engine::Ref<engine::GameObject> view, const HintRequest& request) = 0;
  /// Seconds shown (the largest float: until finished) and the timing state (0 to 6).
  virtual float Duration() const = 0;
  virtual int State() const = 0;
  /// Timing begins again now.
  virtual void RestartTimer() = 0;

  // What a stack places.
  virtual void SetLocalPosition(engine::Vector3 position) = 0;
  virtual engine::Vector3 GetLocalPosition() const = 0;
  virtual void SetName(const std::string& name) = 0;
  virtual std::string GetName() const = 0;
};

class HintEntityBase : public HintEntity {
 public:
  enum State { kStart = 0, kDelay = 1, kFadeIn = 2, kShown = 3, kFadeOut = 4, kHidden = 5, kDone = 6 };
  /// Shared by every entity: fade-in and fade-out seconds.
  static constexpr float kFadeInTime = 1.0f / 6, kFadeOutTime = 1.0f / 6;
  static constexpr float kForever = 3.4028235e38f;

  std::unique_ptr<HintRequest> request;
  float duration = 0;
  float startTime = 0;
  int state = kStart;
  std::weak_ptr<HintPresenterPool> pool;
  float fadeTimes[2] = {kFadeInTime, kFadeOutTime};
  bool active = true;

  const HintRequest& Request() const override { return *request; }
  void SetPool(std::weak_ptr<HintPresenterPool> p) override { pool = std::move(p); }
  bool IsActive() const override { return active; }
  void Start() override;
  bool Update(float dt) override;
  void Finish() override;
  void OnRecycle() override;
  engine::Ref<engine::GameObject> View() const override { return view_; }
  void Init(engine::Ref<engine::GameObject> view, const HintRequest& request) override;

  void SetLocalPosition(engine::Vector3 position) override;
  engine::Vector3 GetLocalPosition() const override;
  void SetName(const std::string& name) override;
  std::string GetName() const override;

  float Duration() const override { return duration; }
  int State() const override { return state; }
  void RestartTimer() override;
  void ResetState() { state = kStart; }
  /// Sets the state (1 to 6) and calls its hook.
  void JumpTo(int next);

 protected:
  /// One step of the state machine.
  bool Step();
  virtual void OnDelay() {}
  virtual void OnFadeIn() {}
  virtual void OnShown() {}
  virtual void OnFadeOut() {}
  virtual void OnHidden() {}
  virtual void OnDone() {}
  virtual void DestroyView();
  /// The kind's own binding and filling, after the view is shown.
  virtual void Fill() {}
  /// The named text child of the view, or null.
  engine::Ref<engine::Text> TextChild(const char* name) const;

  engine::Ref<engine::GameObject> view_;
  engine::Ref<engine::Transform> transform_;
  engine::Ref<engine::Text> text_;
};

/// The row's text on the "Text" child.
class NormalTextEntity : public HintEntityBase {
 public:
  static constexpr const char* kText = "Text";
};

/// A text and a number counted down; the text may end with "|f" and a format
/// number (1: whole seconds, 0: minutes and seconds, other: nothing).
class DynamicTextEntity final : public NormalTextEntity {
 public:
  static constexpr const char* kLabel = "Label";
  static constexpr const char* kCountdown = "Countdown";
  bool Update(float dt) override;
  float remaining() const { return remaining_; }
  int format() const { return format_; }

 protected:
  void Fill() override;

 private:
  void WriteCountdown();
  engine::Ref<engine::Text> label_, countdown_;
  float remaining_ = 0;
  int format_ = 0;
  int shown_ = -1;
};

/// Two texts, "Text1" and "Text2".
class TTTextEntity : public NormalTextEntity {
 public:
  static constexpr const char* kText1 = "Text1";
  static constexpr const char* kText2 = "Text2";

 protected:
  void Fill() override;
  virtual void ApplyTexts();
  engine::Ref<engine::Text> text1_, text2_;
};

class ScrollTTTextItemEntity final : public TTTextEntity {
 protected:
  void ApplyTexts() override;
};

/// Two texts and an icon ("Icon", an atlas image added when missing).
class ScrollTITTextItemEntity : public TTTextEntity {
 public:
  static constexpr const char* kIcon = "Icon";
  static constexpr const char* kIconFolder = "ui/hints/icons/";
  void Init(engine::Ref<engine::GameObject> view, const HintRequest& request) override;
  engine::Ref<AtlasImage> icon() const { return icon_; }

 protected:
  void Fill() override;
  void ApplyTexts() override;
  void ApplyIconTexts(const std::string& text1, const std::string& text2, const OptionalColour& c1,
                      const OptionalColour& c2, const std::string& iconName, bool mirror);
  engine::Ref<AtlasImage> icon_;
  engine::Ref<engine::Transform> iconRect_;
};

/// The stand-alone two-text-and-icon hint, presented as the scroll item without a stack.
class TITTextEntity final : public ScrollTITTextItemEntity {
 protected:
  void ApplyTexts() override;
};

/// A text and the graphic of its "Icon" child; no request kind names it.
class IconTextEntity final : public NormalTextEntity {
 public:
  engine::Ref<engine::Graphic> icon() const { return icon_; }

 protected:
  void Fill() override;

 private:
  engine::Ref<engine::Graphic> icon_;
};

/// Entity kinds by request kind: the six built-in kinds.
class HintEntityKinds {
 public:
  using Factory = std::function<std::shared_ptr<HintEntity>()>;
  static std::shared_ptr<HintEntity> Create(HintKind kind);
};

}  // namespace kestrel::ui
