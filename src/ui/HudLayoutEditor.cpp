/*
 * Lets the player select, move, fade and scale the widgets of a mock layout and store the result.
 * SetUp puts an item on each layout element that has a rect; items and panel raise events, which
 * the view turns into edits of the selected element's value. Those edits are only stored at first,
 * and the clamp in OnUpdate then applies them. Three flags steer saving: guard_ keeps panel
 * updates from changing the dirty state, dirty_ makes closing ask first, and closing_ stops
 * refreshes, messages and destruction from saving.
 */
#include "ui/HudLayoutEditor.h"

#include <cmath>
#include <string>

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "settings/BattleSettings.h"
#include "ui/AlertQueue.h"
#include "ui/LanguageManager.h"
#include "ui/LocalizedText.h"
#include "ui/panels/hints/HintCenter.h"
#include "util/HudLayoutElement.h"

namespace kestrel::ui {

namespace {

// Null if the root, the path or the component is missing, so callers can treat each part of the
// prefab as optional.
template <class T>
T* FindUnder(const engine::Ref<engine::Transform>& root, const char* path) {
  if (!root) return nullptr;
  engine::Ref<engine::Transform> t = root->Find(path);
  return t ? t->gameObject()->GetComponent<T>().get() : nullptr;
}

// Scratch list for the interaction components an item switches off.
std::vector<engine::Ref<engine::Selectable>>& Scratch() {
  static std::vector<engine::Ref<engine::Selectable>> list;
  return list;
}

}  // namespace

// ---- item

void HudLayoutItem::Awake() {
  rect_ = gameObject()->GetComponent<engine::RectTransform>().get();
  // Parent and index are noted before any Lift moves the widget, as Restore returns it to this
  // place.
  homeParent_ = transform()->parent();
  homeIndex_ = transform()->GetSiblingIndex();
  element_ = gameObject()->GetComponent<util::HudLayoutElement>().get();

  // Touches reach the item, not the widget's own handling.
  std::vector<engine::Ref<engine::Selectable>>& list = Scratch();
  list.clear();
  list = gameObject()->GetComponentsInChildren<engine::Selectable>(false);
  for (const auto& s : list) s->SetEnabled(false);
  // Emptied again so that the static list holds no references to components between items.
  list.clear();

  // Looks for a highlight on the widget itself, then adds one there if the object has no graphic
  // yet, then tries the direct children. A child frame is created only when all of that fails.
  engine::Ref<HudLayoutHighlight> highlight = gameObject()->GetComponent<HudLayoutHighlight>();
  if (!highlight && !gameObject()->GetComponent<engine::Graphic>()) {
    highlight = gameObject()->AddComponent<HudLayoutHighlight>();
  }
  for (int i = 0; !highlight && i < transform()->childCount(); ++i) {
    highlight = transform()->GetChild(i)->gameObject()->GetComponent<HudLayoutHighlight>();
  }
  if (!highlight) {
    engine::Ref<engine::GameObject> frame = engine::GameObject::Create("Highlight");
    engine::Ref<engine::RectTransform> r = engine::RectTransform::Of(frame);
    frame->transform()->SetParent(transform(), false);
    // Anchors at the parent's corners and a size delta of 0 make the frame cover the widget: a 200
    // by 80 widget gets a 200 by 80 frame.
    r->SetAnchors({0, 0}, {1, 1});
    r->SetPivot({0.5f, 0.5f});
    r->SetAnchoredPosition({0, 0});
    frame->transform()->SetLocalScale({1, 1, 1});
    r->SetSizeDelta({0, 0});
    highlight = frame->AddComponent<HudLayoutHighlight>();
  }
  highlight_ = highlight.get();
  // The highlight takes raycasts even while unselected, when SetHighlight has only set its alpha
  // to 0.
  highlight_->raycastTarget = true;
  SetHighlight(false);
}

// Takes over the colour but keeps the current alpha, so tinting does not switch the highlight on.
// It can tint only a highlight that Awake has already found or made.
void HudLayoutItem::Init(engine::Ref<engine::Transform> dragLayer, engine::Color colour) {
  dragLayer_ = std::move(dragLayer);
  if (highlight_) highlight_->SetColor({colour.r, colour.g, colour.b, highlight_->color().a});
}

void HudLayoutItem::SetHighlight(bool on) {
  if (!highlight_) return;
  engine::Color c = highlight_->color();
  c.a = on ? 1.0f : 0.0f;
  highlight_->SetColor(c);
}

// Without a drag layer the widget is highlighted but stays where it is.
void HudLayoutItem::Lift() {
  SetHighlight(true);
  if (dragLayer_) transform()->SetParent(dragLayer_, true);
}

void HudLayoutItem::Restore() {
  SetHighlight(false);
  // The parent comes first because the sibling index counts within the current parent; set
  // earlier, it would reorder the drag layer instead.
  transform()->SetParent(homeParent_, true);
  transform()->SetSiblingIndex(homeIndex_);
}

const util::HudLayoutValue& HudLayoutItem::GetValue() const {
  static const util::HudLayoutValue kDefault;
  return element_ ? element_->Value() : kDefault;
}

void HudLayoutItem::SetValue(const util::HudLayoutValue& value) {
  if (element_) element_->SetValue(value);
}

// Moves two corners only, which fits matrices that shift and scale by positive factors. Scaling by
// 2 and shifting by (10, 0) turns a 5 by 5 rect at (0, 0) into a 10 by 10 rect at (10, 0).
engine::Rect HudLayoutItem::TransformRect(const engine::Matrix4x4& matrix, const engine::Rect& rect) {
  const engine::Vector3 min = matrix.MultiplyPoint3x4({rect.xMin(), rect.yMin(), 0});
  const engine::Vector3 max = matrix.MultiplyPoint3x4({rect.xMax(), rect.yMax(), 0});
  return engine::Rect(min.x, min.y, max.x - min.x, max.y - min.y);
}

// Works out where the stored offset would put the widget, measures in world space how far that
// lies outside the area, and adds the correction to the offset. The stored value may be ahead of
// what is on screen, so the current rect alone would not do.
void HudLayoutItem::ClampInto(const engine::RectTransform& area) {
  if (!element_ || !rect_) return;
  util::HudLayoutValue value = element_->Value();
  const engine::Vector2 target = element_->ComputeAnchoredPosition(value.offset);
  const engine::Vector2 delta = target - rect_->anchoredPosition();
  const engine::Vector3 scale = transform()->localScale();
  engine::Rect local = rect_->rect();
  // The delta is in the parent's units and the rect in the widget's own, which the matrix scales
  // again. At scale 1.5 a delta of 30 becomes a local shift of 20. A scale of 0 is skipped to
  // avoid the division.
  if (scale.x != 0) local.x += delta.x / scale.x;
  if (scale.y != 0) local.y += delta.y / scale.y;
  const engine::Rect widget = TransformRect(transform()->localToWorldMatrix(), local);
  const engine::Rect bounds = TransformRect(area.transform()->localToWorldMatrix(), area.rect());
  // With an area from 0 to 100, a widget from 90 to 120 gets -20 and one from -5 to 25 gets 5. The
  // lower edge is tested first, which decides the case where both stick out.
  auto correction = [](float wMin, float wMax, float aMin, float aMax) {
    if (wMin < aMin) return aMin - wMin;
    if (wMax > aMax) return aMax - wMax;
    return 0.0f;
  };
  engine::Vector3 world{correction(widget.xMin(), widget.xMax(), bounds.xMin(), bounds.xMax()),
                        correction(widget.yMin(), widget.yMax(), bounds.yMin(), bounds.yMax()), 0};
  // The offset is counted in the parent's units. The correction is converted as a vector, so the
  // parent's position does not enter into it.
  if (engine::Ref<engine::Transform> parent = transform()->parent()) world = parent->InverseTransformVector(world);
  value.offset.x += world.x;
  value.offset.y += world.y;
  element_->SetValue(value);
  // Runs even when the correction is 0, because edits from dragging, nudging and the sliders are
  // only stored until this call applies them.
  if (element_->IsStarted()) element_->Apply();
}

void HudLayoutItem::OnPointerDown(engine::PointerEventData&) {
  if (Selected.listenerCount() > 0) Selected.Invoke(this);
}

void HudLayoutItem::OnBeginDrag(engine::PointerEventData& e) {
  // A press has usually selected the item already; the view ignores a repeated selection.
  Selected.Invoke(this);
  lastPointer_ = e.position;
}

// Converts the old and new pointer positions into the parent's space and sends the difference, so
// the widget keeps pace with the pointer whatever the parent's scale.
void HudLayoutItem::OnDrag(engine::PointerEventData& e) {
  if (Moved.listenerCount() == 0) return;
  engine::Ref<engine::RectTransform> parent =
      transform()->parent() ? transform()->parent()->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
  engine::Vector2 now, before;
  if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, e.position, &now) ||
      !engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, lastPointer_, &before)) {
    // The position is recorded even when conversion fails, so the next move does not include the
    // missed stretch. If 100 to 140 fails and the pointer then reaches 150, only the last 10
    // count.
    lastPointer_ = e.position;
    return;
  }
  lastPointer_ = e.position;
  Moved.Invoke(now - before);
}

// ---- panel

void HudLayoutEditPanel::Bind() {
  // Start and SetValues both call this, in either order. A second pass would add the listeners
  // again, and one press would nudge twice.
  if (bound_) return;
  bound_ = true;
  engine::Ref<engine::Transform> root = transform();
  alpha_ = FindUnder<engine::Slider>(root, kAlphaSlider);
  scale_ = FindUnder<engine::Slider>(root, kScaleSlider);
  alphaLabel_ = FindUnder<engine::Text>(root, kAlphaLabel);
  scaleLabel_ = FindUnder<engine::Text>(root, kScaleLabel);
  struct Direction {
    const char* path;
    engine::Vector2 dir;
  };
  for (const Direction& d : {Direction{kLeft, {-1, 0}}, Direction{kRight, {1, 0}}, Direction{kUp, {0, 1}},
                             Direction{kDown, {0, -1}}}) {
    if (auto* button = FindUnder<engine::Button>(root, d.path)) {
      const engine::Vector2 dir = d.dir;
      button->onClick.AddListener([this, dir] { Nudge(dir); });
    }
  }
  if (alpha_) alpha_->onValueChanged.AddListener([this](float v) { OnAlphaSlider(v); });
  if (scale_) scale_->onValueChanged.AddListener([this](float v) { OnScaleSlider(v); });
}

// Cuts off the fraction instead of rounding: 0.759 becomes 75.9 and is shown as "75%".
std::string HudLayoutEditPanel::Percent(float value) {
  return std::to_string(static_cast<int64_t>(std::trunc(static_cast<double>(value) * 100.0))) + kSuffix;
}

// With the default step of 10 by 10, the up button raises (0, 10).
void HudLayoutEditPanel::Nudge(engine::Vector2 direction) { Nudged.Invoke({step.x * direction.x, step.y * direction.y}); }

void HudLayoutEditPanel::OnAlphaSlider(float value) {
  if (alphaLabel_) alphaLabel_->SetText(Percent(value));
  AlphaChanged.Invoke(value);
}

void HudLayoutEditPanel::OnScaleSlider(float value) {
  if (scaleLabel_) scaleLabel_->SetText(Percent(value));
  ScaleChanged.Invoke(value);
}

void HudLayoutEditPanel::SetValues(float alpha, float scale) {
  // Binds first, since a call before Start would otherwise find no sliders or labels to set.
  Bind();
  if (alpha_) alpha_->SetValue(alpha);
  // The labels are written directly as well, so they are right even if a slider is missing or
  // raises no event.
  if (alphaLabel_) alphaLabel_->SetText(Percent(alpha));
  if (scale_) scale_->SetValue(scale);
  if (scaleLabel_) scaleLabel_->SetText(Percent(scale));
}

// ---- view

std::vector<util::HudLayoutElement*> HudLayoutEditorView::Elements() const {
  // Gathered anew on each call. A lifted widget is still found, because the drag layer lies under
  // the same root.
  std::vector<util::HudLayoutElement*> out;
  if (!gameObject()) return out;
  for (const auto& e : gameObject()->GetComponentsInChildren<util::HudLayoutElement>(true)) out.push_back(e.get());
  return out;
}

// Meant to run once per view, from OnInit: each run adds items and listeners without removing
// earlier ones.
void HudLayoutEditorView::SetUp() {
  engine::Ref<engine::Transform> root = gameObject() ? gameObject()->transform() : nullptr;
  if (!root) return;
  area_ = GetTransform().get();
  panel_ = FindUnder<HudLayoutEditPanel>(root, kPanelPath);
  if (auto* save = FindUnder<engine::Button>(root, kSaveButtonPath)) save->onClick.AddListener([this] { Save(); });
  if (auto* reset = FindUnder<engine::Button>(root, kResetButtonPath)) reset->onClick.AddListener([this] { ResetAll(); });
  if (auto* close = FindUnder<engine::Button>(root, kCloseButtonPath)) {
    close->onClick.AddListener([this] { RequestClose(); });
  }
  if (auto* label = FindUnder<LocalizedText>(root, kSchemeLabelPath)) {
    // Scheme 0 is shown to the player as 1.
    label->SetArgs({engine::FormatArg(util::HudLayoutStore::GetInstance().GetScheme() + 1)});
  }
  engine::Ref<engine::Transform> dragLayer = root->Find(kDragLayerPath);

  HudLayoutItem* first = nullptr;
  uint32_t firstKey = 0;
  items_.clear();
  for (util::HudLayoutElement* element : Elements()) {
    if (!element->gameObject()->GetComponent<engine::RectTransform>()) continue;  // an item needs a rect
    engine::Ref<HudLayoutItem> item = element->gameObject()->AddComponent<HudLayoutItem>();
    element->gameObject()->SetActive(true);
    item->Init(dragLayer, kHighlight);
    HudLayoutItem* raw = item.get();
    raw->Selected.AddListener([this](HudLayoutItem* selected) { OnItemSelected(selected); });
    raw->Moved.AddListener([this](engine::Vector2 delta) { MoveSelected(delta); });
    items_.push_back(raw);
    const uint32_t key = static_cast<uint32_t>(element->Key());
    // Strictly less, so among equal keys the element found first is selected.
    if (!first || key < firstKey) {
      first = raw;
      firstKey = key;
    }
  }
  // Key -1 ranks last as unsigned; alone it is no first selection.
  if (first && firstKey == static_cast<uint32_t>(-1)) first = nullptr;
  util::HudLayoutValue shown;
  if (first) {
    Select(first);
    shown = util::HudLayoutStore::GetInstance().Get(first->GetElement()->Key());
  }
  // Done before the panel's listeners are attached, so this first fill cannot write back into the
  // selected element. With no selection the panel shows the default values.
  SyncPanel(shown.alpha, shown.scale);
  if (panel_) {
    panel_->Nudged.AddListener([this](engine::Vector2 delta) { MoveSelected(delta); });
    panel_->AlphaChanged.AddListener([this](float v) { SetSelectedAlpha(v); });
    panel_->ScaleChanged.AddListener([this](float v) { SetSelectedScale(v); });
  }
}

// The old item goes home before the new one is lifted, so only one is in the drag layer at a time.
// Null just ends the selection. The panel is not updated here; callers do that.
void HudLayoutEditorView::Select(HudLayoutItem* item) {
  if (selected_) selected_->Restore();
  selected_ = item;
  if (selected_) selected_->Lift();
}

void HudLayoutEditorView::OnItemSelected(HudLayoutItem* item) {
  // Keeps the begin of a drag, which selects again, from moving the widget out of the drag layer
  // and back.
  if (item == selected_) return;
  Select(item);
  const util::HudLayoutValue& v = item->GetValue();
  SyncPanel(v.alpha, v.scale);
}

// Setting the sliders raises their events, which come back through EditSelected. The guard keeps
// that echo from marking the layout as changed by the player.
void HudLayoutEditorView::SyncPanel(float alpha, float scale) {
  guard_ = true;
  if (panel_) panel_->SetValues(alpha, scale);
  guard_ = false;
}

void HudLayoutEditorView::SetDirty(bool dirty) {
  if (!guard_) dirty_ = dirty;
}

// Changes a copy and hands it back whole, so the parts not edited keep their values. The sliders,
// nudges and drags all end up here.
template <class Change>
void HudLayoutEditorView::EditSelected(Change change) {
  if (!selected_) return;
  util::HudLayoutValue v = selected_->GetValue();
  change(v);
  selected_->SetValue(v);
  SetDirty(true);
}

void HudLayoutEditorView::MoveSelected(engine::Vector2 delta) {
  EditSelected([delta](util::HudLayoutValue& v) { v.offset = engine::Vector2(v.offset) + delta; });
}

void HudLayoutEditorView::SetSelectedAlpha(float value) {
  EditSelected([value](util::HudLayoutValue& v) { v.alpha = value; });
}

void HudLayoutEditorView::SetSelectedScale(float value) {
  EditSelected([value](util::HudLayoutValue& v) { v.scale = value; });
}

void HudLayoutEditorView::ClampSelected() {
  if (selected_ && area_) selected_->ClampInto(*area_);
}

void HudLayoutEditorView::ShowHint(int id) { HintCenter::Show(id); }

void HudLayoutEditorView::Save() {
  // Starts from an empty layout, so a widget brought back to its default no longer has an entry.
  util::HudLayoutData data;
  for (util::HudLayoutElement* element : Elements()) {
    if (element->Value() == util::HudLayoutValue::Default()) continue;
    data.Set(element->Key(), element->Value());
  }
  util::HudLayoutStore::GetInstance().Save(data);
  // Cleared once the layout is handed to the store, so a close right after saving does not ask.
  SetDirty(false);
  ShowHint(settings::BattleSettings::GetInstance().HintTextIds.LayoutSaved);
}

// Resets the elements but does not save, so the view is marked dirty and closing still offers the
// choice. The panel is then brought in line with the selected widget.
void HudLayoutEditorView::ResetAll() {
  for (util::HudLayoutElement* element : Elements()) element->ResetToDefault();
  SetDirty(true);
  if (selected_) {
    const util::HudLayoutValue& v = selected_->GetValue();
    SyncPanel(v.alpha, v.scale);
  }
  ShowHint(settings::BattleSettings::GetInstance().HintTextIds.LayoutReset);
}

void HudLayoutEditorView::RequestClose() {
  // Set before the question is asked, so a refresh or message that arrives meanwhile, or the
  // view's destruction, does not save edits the player may want to discard.
  closing_ = true;
  if (!dirty_) {
    Close();
    return;
  }
  LanguageManager& texts = LanguageManager::GetInstance();
  AlertQueue::GetInstance().ShowConfirm(
      texts.GetText(kConfirmTitle), texts.GetText(kConfirmMessage), texts.GetText(kSaveChoice),
      texts.GetText(kCloseChoice), [this] { SaveAndClose(); }, [this] { Close(); }, [] {});
}

void HudLayoutEditorView::Close() {
  HideSelf();
  // Unsaved edits vanish: every element reads the store again.
  EventMessenger::Broadcast(EventIds::At(util::HudLayoutStore::kChangedEvent));
}

// Saving must come first: Close makes the elements read the store again, which would discard the
// edits.
void HudLayoutEditorView::SaveAndClose() {
  Save();
  Close();
}

void HudLayoutEditorView::OnShow(const std::any& data) {
  BaseView::OnShow(data);
  // A view shown again may save on refresh, message and destruction once more.
  closing_ = false;
}

void HudLayoutEditorView::OnUpdate() {
  BaseView::OnUpdate();
  ClampSelected();
}

// Does not look at dirty_: unless a close was requested, the current values are saved and the
// saved hint is shown even without edits.
void HudLayoutEditorView::SaveUnlessClosing() {
  if (!closing_) Save();
}

void HudLayoutEditorView::DoRefresh() { SaveUnlessClosing(); }

void HudLayoutEditorView::OnMessage(BaseView* sender, const ViewArgs& args) {
  BaseView::OnMessage(sender, args);
  SaveUnlessClosing();
}

void HudLayoutEditorView::OnDestroying() { SaveUnlessClosing(); }

}  // namespace kestrel::ui
