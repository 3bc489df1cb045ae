#pragma once
// One touch button of the battle controls for an operation slot or a fire
// button: the slot's icon and name, a count, a fill while its action is in
// effect and one while it cools down, three looks, an optional effect above
// it, and for aimable actions an icon the player drags up to 50 units while
// aiming. It reads everything from its data; pointer events reach it through
// a listener that relays them on to the camera's touch area. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "character/local_agent/OperationSource.h"
#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"
#include "session/AssetProvider.h"
#include "ui/LocalizedText.h"
#include "ui/PointerEventListener.h"

namespace kestrel::config {
class TimedOperationRow;
}
namespace kestrel::settings {
struct HudSlotColors;
}

namespace kestrel::ui {

using character::TimeWindow;

/// What an operation button shows and runs.
class IOperationButtonData {
 public:
  virtual ~IOperationButtonData() = default;
  virtual int GetKind() const = 0;
  /// Re-reads the id from the source.
  virtual void Refresh() = 0;
  virtual bool IsValid() const = 0;
  /// The timed operation id, -1 when none.
  virtual int GetId() const = 0;
  virtual int GetCount() const = 0;
  virtual TimeWindow GetCooldownWindow() const = 0;
  virtual TimeWindow GetEffectWindow() const = 0;
  virtual std::string GetCaption() const = 0;
  virtual int GetNameTextId() const = 0;
  virtual engine::Ref<engine::Sprite> GetIcon() = 0;
  /// 0 to 3 (asked only while valid).
  virtual int GetStyle() const = 0;
  virtual bool ShowsCount() const = 0;
  virtual bool HasCooldownWindow() const = 0;
  virtual bool HasEffectWindow() const = 0;
  /// Empty when there is no effect.
  virtual std::string GetEffectPath() const = 0;
  virtual bool IsAimable() const = 0;
  virtual bool IsAiming() const = 0;
  virtual void Click() = 0;
  virtual void Press() = 0;
  virtual void Release() = 0;
  virtual void Dispose() = 0;
};

/// The queries answered from a timed operation row (name, icon, look, count, windows, effect).
class TimedOperationData : public IOperationButtonData {
 public:
  static constexpr const char* kIconFolder = "ui/operations/";

  const config::TimedOperationRow* row() const { return row_; }
  std::string GetCaption() const override;
  int GetNameTextId() const override;
  engine::Ref<engine::Sprite> GetIcon() override;
  int GetStyle() const override;
  bool ShowsCount() const override;
  bool HasCooldownWindow() const override;
  bool HasEffectWindow() const override;
  std::string GetEffectPath() const override;
  void Dispose() override;

 protected:
  TimedOperationData() : assets_(std::make_unique<session::AssetHolder>()) {}
  /// The row of `id`, null when absent.
  static const config::TimedOperationRow* FindRow(int id);

  const config::TimedOperationRow* row_ = nullptr;
  std::unique_ptr<session::AssetHolder> assets_;
};

/// The data of one operation slot: the local agent's operation of one kind and its timed operation row.
class OperationSlotData final : public TimedOperationData {
 public:
  /// The event (by index in the event ids) raised with the new id of a kind-6 slot.
  static constexpr int kKindSixEvent = 72;

  explicit OperationSlotData(int kind) : kind_(kind) {}

  /// Nothing for the attached source; a source with a new id looks its row up. Runs the changed callbacks.
  void SetSource(character::IOperationSource* source);
  /// Where the attached source lives (the local agent's operation of the kind): asked before the source is
  /// used, so that a source gone with its agent (a death while a finger is on the button) is never called
  /// before the next refresh lets go of it. None: the attached source is taken as it is.
  void SetLiveSource(std::function<character::IOperationSource*()> live) { live_ = std::move(live); }
  character::IOperationSource* source() const { return Source(); }
  engine::UiEvent<> changed;

  int GetKind() const override { return kind_; }
  void Refresh() override;
  bool IsValid() const override;
  int GetId() const override { return id_; }
  int GetCount() const override { return Source() ? Source()->GetCount() : 0; }
  TimeWindow GetCooldownWindow() const override { return Source() ? Source()->GetCooldownWindow() : TimeWindow{}; }
  TimeWindow GetEffectWindow() const override { return Source() ? Source()->GetEffectWindow() : TimeWindow{}; }
  bool IsAimable() const override { return Source() && Source()->IsAimable(); }
  bool IsAiming() const override { return IsAimable() && Source()->IsAiming(); }
  void Click() override {
    if (auto* s = Source()) s->Click();
  }
  void Press() override {
    if (auto* s = Source()) s->Press();
  }
  void Release() override {
    if (auto* s = Source()) s->Release();
  }
  void Dispose() override;

 private:
  void SetId(int id);

  /// The attached source while its home still gives it.
  character::IOperationSource* Source() const { return !live_ || live_() == source_ ? source_ : nullptr; }

  int sourceId_ = 0;
  character::IOperationSource* source_ = nullptr;
  std::function<character::IOperationSource*()> live_;
  int kind_;
  int id_ = -1;
};

/// The data of a fire button: an operation id the view switches by fire scheme, and the pressed state.
class FireOperationData final : public TimedOperationData {
 public:
  static constexpr int kPressed = 3;
  static constexpr int kReleased = 2;

  explicit FireOperationData(int operationId) : id_(operationId) { row_ = FindRow(operationId); }

  /// Nothing for the current id; else the id and its row.
  void SetOperation(int operationId);
  /// The state alone, without running callbacks.
  void SetState(int state) { state_ = state; }
  int state() const { return state_; }
  engine::UiEvent<> pressed;
  engine::UiEvent<> released;

  int GetKind() const override { return -1; }
  void Refresh() override {}
  bool IsValid() const override;
  int GetId() const override { return id_; }
  int GetCount() const override { return 0; }
  TimeWindow GetCooldownWindow() const override { return {}; }
  TimeWindow GetEffectWindow() const override { return {}; }
  bool IsAimable() const override { return false; }
  bool IsAiming() const override { return false; }
  void Click() override {}
  void Press() override {
    state_ = kPressed;
    pressed.Invoke();
  }
  void Release() override {
    state_ = kReleased;
    released.Invoke();
  }
  void Dispose() override;

 private:
  int id_;
  int state_ = kReleased;
};

class OperationButton {
 public:
  // Children below the bound rect.
  static constexpr const char* kIconGroupPath = "Icon";
  static constexpr const char* kFramePath = "Frame";
  static constexpr const char* kMarkPath = "Icon/Mark";
  static constexpr const char* kIconImagePath = "Icon/Image";
  static constexpr const char* kNamePath = "Name";
  static constexpr const char* kCountPath = "Count/Text";
  static constexpr const char* kEffectFillPath = "Icon/EffectFill";
  static constexpr const char* kCooldownFillPath = "Icon/CooldownFill";
  static constexpr const char* kStylePath = "Style";
  static constexpr const char* kAimEffectPath = "Icon/Aim";
  static constexpr const char* kEffectFolder = "effects/operations/";
  static constexpr const char* kZeroCount = "0";
  static constexpr const char* kNoRelay = "operation button {0}: an aimable operation on a listener that relays nothing";
  static constexpr const char* kNoIconGroup = "operation button {0}: no icon group";
  static constexpr float kMaxDrag = 50;

  /// The battle settings' colour set of the three looks.
  static const settings::HudSlotColors& GetStyleColors();
  /// Clamps a drag to length 50.
  static engine::Vector2 ClampOffset(engine::Vector2 v);

  OperationButton() = default;
  virtual ~OperationButton();
  OperationButton(const OperationButton&) = delete;
  OperationButton& operator=(const OperationButton&) = delete;

  /// Binds the rect's children and listener (relaying to `relayTarget`) and shows the data; false without an icon group.
  bool Bind(const engine::Ref<engine::RectTransform>& rect, std::shared_ptr<IOperationButtonData> data,
            const engine::Ref<engine::GameObject>& relayTarget);
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool on);
  void Show();
  void Hide();
  /// Every frame while enabled: content, look, count, fills and the aim drag.
  void Tick();
  /// Disposes the data and gives back the button's assets.
  void Release();

  virtual void OnClick(engine::PointerEventData& e);
  virtual void OnDown(engine::PointerEventData& e);
  virtual void OnUp(engine::PointerEventData& e);
  virtual void OnDrag(engine::PointerEventData& e);

  const std::shared_ptr<IOperationButtonData>& data() const { return data_; }
  const engine::Ref<engine::RectTransform>& root() const { return root_; }
  const engine::Ref<engine::Image>& effectFill() const { return effectFill_; }
  const engine::Ref<engine::Image>& cooldownFill() const { return cooldownFill_; }
  const engine::Ref<engine::Image>& iconImage() const { return iconImage_; }
  const engine::Ref<engine::Image>& frameImage() const { return frameImage_; }
  const engine::Ref<engine::CanvasGroup>& iconGroup() const { return iconGroup_; }
  const engine::Ref<engine::GameObject>& spawnedEffect() const { return spawnedEffect_; }
  const engine::Ref<engine::Text>& countText() const { return countText_; }
  engine::Vector2 dragOffset() const { return dragOffset_; }

 private:
  void Refresh(bool forced);
  void Apply(bool forced);
  void ApplyStyle(int style);
  void SetContent(int nameId, engine::Ref<engine::Sprite> icon, bool showCount);
  void SetCountText(int count);
  void UpdateFills();
  void ResetIconAlpha();
  void StartIconPulse();
  void SpawnEffect(const std::string& path);
  void DestroyEffect();
  void SetAimEffect(bool on);
  void SetIconOffset(engine::Vector2 offset);
  void SetRootShown(bool shown);

  std::shared_ptr<IOperationButtonData> data_;
  engine::Ref<engine::RectTransform> root_;
  engine::Ref<engine::Text> countText_;
  engine::Ref<LocalizedText> nameText_;
  engine::Ref<engine::Image> frameImage_;
  engine::Ref<engine::Transform> mark_;
  engine::Ref<engine::Image> iconImage_;
  engine::Ref<engine::Image> effectFill_;
  engine::Ref<engine::Image> cooldownFill_;
  engine::Ref<engine::GameObject> styleObject_;
  engine::Ref<engine::CanvasGroup> iconGroup_;
  engine::Ref<engine::Behaviour> aimEffect_;
  engine::Ref<PointerEventListener> listener_;
  engine::Ref<engine::GameObject> spawnedEffect_;
  std::optional<int> cachedStyle_;
  engine::Vector2 dragOffset_;
  bool enabled_ = true;
  session::AssetHolder assets_;
  std::optional<int> cachedCount_;
  int cachedId_ = -2;
  int tokens_[4] = {0, 0, 0, 0};
};

}  // namespace kestrel::ui
