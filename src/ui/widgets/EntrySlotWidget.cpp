/*
 * Finds a slot's parts once, at construction, and keeps references for the setters to use. Setters
 * reach their part through Need, which turns a missing one into an error that names it. The
 * constructor calls four of those setters, so a missing label, marker or state child is reported
 * there, while a missing icon shows up only when it is first used.
 */
#include "ui/widgets/EntrySlotWidget.h"

#include "core/CollectionErrors.h"
#include "core/TransformUtil.h"
#include "engine/Transform.h"

namespace kestrel::ui {

namespace {

template <class T>
T& Need(const engine::Ref<T>& element, const char* name) {
  if (!element) throw NullReferenceError(std::string("the entry slot has no ") + name);
  return *element;
}

// A path that is not found gives an empty Ref; the error is left to Need.
engine::Ref<engine::GameObject> ChildAt(const engine::Ref<engine::Transform>& root, const char* path) {
  engine::Ref<engine::Transform> t = root->Find(path);
  return t ? t->gameObject() : engine::Ref<engine::GameObject>();
}

void SetActive(const engine::Ref<engine::GameObject>& child, bool active, const char* name) {
  engine::GameObject& go = Need(child, name);
  if (go.activeSelf() != active) go.SetActive(active);
}

}  // namespace

EntrySlotWidget::EntrySlotWidget(const engine::Ref<engine::GameObject>& root) {
  if (!root) throw ArgumentNullError("an entry slot needs its root object");
  engine::Ref<engine::Transform> t = root->transform();
  icon = TransformFinder::FindChildComponent<engine::Image>(t, kIconName);
  marker = TransformFinder::FindChildComponent<engine::Image>(t, kMarkerName);
  label = TransformFinder::FindChildComponent<engine::Text>(t, kLabelName);
  childA = ChildAt(t, kChildAPath);
  childB = ChildAt(t, kChildBPath);
  // These calls set the initial hidden state and also check that the four parts exist.
  SetLabelEnabled(false);
  SetMarkerEnabled(false);
  SetChildAActive(false);
  SetChildBActive(false);
}

// The delegated constructor completes first, so root is known to be non-null here. The extra
// graphic has no setter and is not checked, so callers should test it before use.
EntrySlotWidget::EntrySlotWidget(const engine::Ref<engine::GameObject>& root, bool withExtra) : EntrySlotWidget(root) {
  if (withExtra) extra = TransformFinder::FindChildComponent<engine::Graphic>(root->transform(), kExtraName);
}

void EntrySlotWidget::SetIcon(engine::Ref<engine::Sprite> sprite) { Need(icon, "icon").SetSprite(sprite); }
void EntrySlotWidget::SetIconEnabled(bool on) { Need(icon, "icon").SetEnabled(on); }
void EntrySlotWidget::SetMarkerEnabled(bool on) { Need(marker, "marker").SetEnabled(on); }
void EntrySlotWidget::SetLabelEnabled(bool on) { Need(label, "label").SetEnabled(on); }
void EntrySlotWidget::SetLabel(std::string text) { Need(label, "label").SetText(std::move(text)); }
void EntrySlotWidget::SetChildAActive(bool active) { SetActive(childA, active, "first state child"); }
void EntrySlotWidget::SetChildBActive(bool active) { SetActive(childB, active, "second state child"); }

}  // namespace kestrel::ui
