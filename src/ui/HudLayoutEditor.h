#pragma once
// The editor in which the player rearranges the battle interface. Its prefab
// holds a mock of the interface whose widgets carry layout elements; each gets
// an item that selects it on a press, drags it and shows a highlight frame.
// Edits go straight into the elements' values; saving keeps the values that
// differ from the default as the new layout. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Matrix4x4.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEvent.h"
#include "ui/BaseView.h"
#include "util/HudLayoutStore.h"

namespace kestrel::engine {
class Button;
class RectTransform;
class Slider;
class Text;
class Transform;
}  // namespace kestrel::engine

namespace kestrel::util {
class HudLayoutElement;
}

namespace kestrel::ui {

class LocalizedText;

/// The selection frame's image type: found on a widget or its direct children.
class HudLayoutHighlight final : public engine::Image {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<HudLayoutHighlight>(*this); }
};

class HudLayoutItem final : public engine::Behaviour,
                            public engine::IPointerDownHandler,
                            public engine::IBeginDragHandler,
                            public engine::IDragHandler {
 public:
  engine::UiEvent<HudLayoutItem*> Selected;
  engine::UiEvent<engine::Vector2> Moved;

  void Init(engine::Ref<engine::Transform> dragLayer, engine::Color highlight);
  void SetHighlight(bool on);
  /// Highlighted and drawn above the others (under the drag layer, world position kept).
  void Lift();
  /// Back under its own parent at its own place, the highlight off.
  void Restore();
  /// Moves the value's offset so that the widget stays inside the area (the
  /// left and bottom edges win for a widget larger than the area).
  void ClampInto(const engine::RectTransform& area);
  /// The rect from its min corner to its max corner, both through the matrix.
  static engine::Rect TransformRect(const engine::Matrix4x4& matrix, const engine::Rect& rect);

  util::HudLayoutElement* GetElement() const { return element_; }
  const util::HudLayoutValue& GetValue() const;
  void SetValue(const util::HudLayoutValue& value);
  HudLayoutHighlight* GetHighlight() const { return highlight_; }

  void OnPointerDown(engine::PointerEventData& e) override;
  void OnBeginDrag(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<HudLayoutItem>(); }

 protected:
  void Awake() override;

 private:
  engine::RectTransform* rect_ = nullptr;
  util::HudLayoutElement* element_ = nullptr;
  HudLayoutHighlight* highlight_ = nullptr;
  engine::Ref<engine::Transform> dragLayer_;
  engine::Ref<engine::Transform> homeParent_;
  int homeIndex_ = 0;
  engine::Vector2 lastPointer_;
};

class HudLayoutEditPanel final : public engine::Behaviour {
 public:
  static constexpr const char* kAlphaSlider = "AlphaSlider";
  static constexpr const char* kScaleSlider = "ScaleSlider";
  static constexpr const char* kAlphaLabel = "AlphaLabel";
  static constexpr const char* kScaleLabel = "ScaleLabel";
  static constexpr const char* kLeft = "Left";
  static constexpr const char* kRight = "Right";
  static constexpr const char* kUp = "Up";
  static constexpr const char* kDown = "Down";
  static constexpr const char* kSuffix = "%";

  engine::Vector2 step{10, 10};
  engine::UiEvent<engine::Vector2> Nudged;
  engine::UiEvent<float> AlphaChanged;
  engine::UiEvent<float> ScaleChanged;

  /// Finds its controls and binds the buttons and sliders (once).
  void Bind();
  /// The alpha slider and label, then the scale slider and label (each slider raises its own event).
  void SetValues(float alpha, float scale);
  void Nudge(engine::Vector2 direction);
  void OnAlphaSlider(float value);
  void OnScaleSlider(float value);
  /// The value times 100, truncated, and the suffix.
  static std::string Percent(float value);

  engine::Slider* GetAlphaSlider() const { return alpha_; }
  engine::Slider* GetScaleSlider() const { return scale_; }
  engine::Text* GetAlphaLabel() const { return alphaLabel_; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<HudLayoutEditPanel>(); }

 protected:
  void Start() override { Bind(); }

 private:
  bool bound_ = false;
  engine::Slider* alpha_ = nullptr;
  engine::Slider* scale_ = nullptr;
  engine::Text* alphaLabel_ = nullptr;
  engine::Text* scaleLabel_ = nullptr;
};

class HudLayoutEditorView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "HudLayoutEditorView";
  static constexpr const char* kPanelPath = "EditPanel";
  static constexpr const char* kSchemeLabelPath = "SchemeLabel";
  static constexpr const char* kSaveButtonPath = "SaveButton";
  static constexpr const char* kResetButtonPath = "ResetButton";
  static constexpr const char* kCloseButtonPath = "CloseButton";
  static constexpr const char* kDragLayerPath = "DragLayer";
  static constexpr int kConfirmTitle = 50411;
  static constexpr int kConfirmMessage = 50412;
  static constexpr int kSaveChoice = 50400;
  static constexpr int kCloseChoice = 50413;
  static constexpr engine::Color kHighlight{1.0f, 0.92156863f, 0.015686275f, 1.0f};

  HudLayoutEditorView() { SetName(kPrefabName); }

  /// Finds its parts, gives every mock widget an item and selects the one of the lowest key.
  void SetUp();
  /// Keeps the selected widget inside the area (each frame while shown).
  void ClampSelected();
  void Save();
  void ResetAll();
  void RequestClose();
  void SaveAndClose();
  void Close();
  bool IsDirty() const { return dirty_; }
  /// Ignored while the view pushes values into the panel.
  void SetDirty(bool dirty);
  bool IsClosing() const { return closing_; }

  void Select(HudLayoutItem* item);
  void OnItemSelected(HudLayoutItem* item);
  void SyncPanel(float alpha, float scale);
  void MoveSelected(engine::Vector2 delta);
  void SetSelectedAlpha(float value);
  void SetSelectedScale(float value);

  HudLayoutItem* GetSelected() const { return selected_; }
  HudLayoutEditPanel* GetPanel() const { return panel_; }
  const std::vector<HudLayoutItem*>& GetItems() const { return items_; }

  void OnInit() override { SetUp(); }
  void OnShow(const std::any& data) override;
  void OnUpdate() override;
  void DoRefresh() override;
  void OnMessage(BaseView* sender, const ViewArgs& args) override;
  void OnDestroying() override;

 private:
  std::vector<util::HudLayoutElement*> Elements() const;
  /// The selected element's value changed (stored, not applied) and the view dirty; nothing without a selection.
  template <class Change>
  void EditSelected(Change change);
  void SaveUnlessClosing();
  void ShowHint(int id);

  engine::RectTransform* area_ = nullptr;
  HudLayoutItem* selected_ = nullptr;
  HudLayoutEditPanel* panel_ = nullptr;
  std::vector<HudLayoutItem*> items_;
  bool dirty_ = false;
  bool guard_ = false;
  bool closing_ = false;
};

}  // namespace kestrel::ui
