/*
 * Turns an equipment item into a slot source and paints it onto the parts of a slot prefab. The
 * binder's Init subscribes to the view and sets the texts; after that Refresh pulls counts and
 * usability from the source and pushes them to the view. The view must be initialised first, since
 * its setters that touch parts do nothing until Init has found them. Clicks go the other way, from
 * the pointer listener through the view's event to the binder's. The selected slot key is one
 * value shared by the binders.
 */
#include "ui/EquipSlot.h"

#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/Text.h"

namespace kestrel::ui {

// For kinds 1 and 2 the weapon test is on the loadout item, not on the equipment: the item
// supplies the counts and the second icon, while the equipment keeps the name, the first icon and
// the usability.
std::shared_ptr<IEquipSlotSource> CreateEquipSlotSource(const EquipmentPtr& equipment) {
  if (!equipment) return nullptr;
  int kind = equipment->LoadoutKind();
  if (kind == 0) {
    if (equipment->IsWeapon()) return std::make_shared<WeaponSlotSource>(equipment);
    return std::make_shared<ItemSlotSource>(equipment);
  }
  if (kind == 1 || kind == 2) {
    EquipmentPtr item = equipment->LoadoutItem();
    if (!item) {
      Log::ErrorFormat("equipment slot: loadout kind {0} without a loadout item", kind);
      return nullptr;
    }
    if (item->IsWeapon()) return std::make_shared<LoadoutWeaponSlotSource>(item, equipment);
    return std::make_shared<LoadoutItemSlotSource>(item, equipment);
  }
  return nullptr;
}

namespace {
template <class T>
engine::Ref<T> Part(const engine::Ref<engine::GameObject>& slot, const char* path) {
  engine::Ref<engine::Transform> t = slot->transform()->Find(path);
  return t ? t->gameObject()->GetComponent<T>() : engine::Ref<T>();
}
template <class T>
engine::Ref<T> PartOrAdd(const engine::Ref<engine::GameObject>& slot, const char* path) {
  engine::Ref<engine::Transform> t = slot->transform()->Find(path);
  if (!t) return nullptr;
  engine::Ref<T> c = t->gameObject()->GetComponent<T>();
  return c ? c : t->gameObject()->AddComponent<T>();
}
/// The atlas icon at `path`, added with its image when the part has none.
engine::Ref<AtlasImage> IconOn(const engine::Ref<engine::GameObject>& slot, const char* path) {
  if (!PartOrAdd<engine::Image>(slot, path)) return nullptr;
  return PartOrAdd<AtlasImage>(slot, path);
}
}  // namespace

EquipSlotView::EquipSlotView() : self_(std::make_shared<EquipSlotView*>(this)) {}

EquipSlotView::~EquipSlotView() {
  // The handler captures this view, so it comes off the listener first. Clearing the shared cell
  // then makes a handle that someone still has locked read null.
  DetachClick();
  *self_ = nullptr;
}

void EquipSlotView::DetachClick() {
  if (listener && clickToken_ != 0) listener->RemoveClickHandler(clickToken_);
  clickToken_ = 0;
}

bool EquipSlotView::Init(const engine::Ref<engine::GameObject>& slot, const HudSlotColors* colors) {
  ready_ = false;
  // Must run before the listener is replaced below: the token belongs to the old listener, whose
  // handler would otherwise go on calling this view.
  DetachClick();
  colors_ = colors ? *colors : settings::BattleSettings::GetInstance().InterfaceSettings.SlotColors;
  if (!slot) {
    Log::Error("equipment slot: no slot object");
    return false;
  }
  root = Part<engine::RectTransform>(slot, kRoot);
  icon = Part<AtlasImage>(slot, kIcon);
  icon1 = IconOn(slot, kIcon1);
  icon2 = IconOn(slot, kIcon2);
  background = Part<engine::Image>(slot, kBackground);
  nameLabel = Part<engine::Text>(slot, kNameLabel);
  countLabel = Part<engine::Text>(slot, kCountLabel);
  if (!root || !icon || !icon1 || !icon2 || !background || !nameLabel || !countLabel) {
    Log::ErrorFormat("equipment slot '{0}': a part of the slot is missing", slot->name());
    return false;
  }
  group = root->GetComponent<engine::CanvasGroup>();
  if (!group) group = root->gameObject()->AddComponent<engine::CanvasGroup>();
  listener = PointerEventListener::Get(root->gameObject());
  clickToken_ = listener->AddClickHandler([this](engine::PointerEventData&) { clicked_.Invoke(); });
  indicator = Part<engine::Behaviour>(slot, kIndicator);
  if (indicator) indicator->SetEnabled(false);
  shown_ = true;
  // The count fields survive a second Init, so SetCounts with the same numbers would mark nothing;
  // this flag makes the next RefreshCount write the new label.
  countDirty_ = true;
  ready_ = true;
  return true;
}

// A call before a successful Init is dropped, not remembered.
void EquipSlotView::SetShown(bool shown) {
  if (shown == shown_ || !ready_) return;
  shown_ = shown;
  UIHelper::SetShownByScale(root->transform(), shown);
  icon->transform()->SetLocalScale(shown ? engine::Vector3::one() : engine::Vector3::zero());
}

void EquipSlotView::SetTexts(const std::string& name, const std::string& i1, const std::string& i2, bool twoIcons) {
  if (!ready_) return;
  nameLabel->SetText(name);
  // With one icon, i1 goes to the single icon part and i2 is unused. With two, they go to the
  // separate pair, and the parts of the other layout are switched off.
  if (twoIcons) {
    icon1->SetSpriteName(i1);
    icon2->SetSpriteName(i2);
    icon->gameObject()->SetActive(false);
    icon1->gameObject()->SetActive(true);
    icon2->gameObject()->SetActive(true);
  } else {
    icon->SetSpriteName(i1);
    icon->gameObject()->SetActive(true);
    icon1->gameObject()->SetActive(false);
    icon2->gameObject()->SetActive(false);
  }
}

void EquipSlotView::SetCountShown(const engine::Ref<engine::Text>& label, bool shown) {
  // Switches the text component, not its object, and only on a change.
  if (label && label->enabled() != shown) label->SetEnabled(shown);
}

void EquipSlotView::SetCountShown(bool shown) { SetCountShown(countLabel, shown); }

void EquipSlotView::SetCounts(int first, int second) {
  if (first != first_) {
    first_ = first;
    countDirty_ = true;
  }
  if (second != second_) {
    second_ = second;
    countDirty_ = true;
  }
}

void EquipSlotView::RefreshCount() {
  // While the view is not ready the flag stays set, so a changed count is not lost. Counts 30 and
  // 90 give "30/90"; 5 and 0 give "5/--".
  if (!countDirty_ || !ready_) return;
  countDirty_ = false;
  countLabel->SetText(second_ == 0 ? engine::Format(kCountFormat, {first_, kNoSecondCount})
                                   : engine::Format(kCountFormat, {first_, second_}));
}

void EquipSlotView::ApplyLook(Look look, float alpha, bool clickable, engine::Color fg, engine::Color bg,
                              bool indicatorOn) {
  if (!ready_) return;
  look_ = look;
  group->SetAlpha(alpha);
  listener->SetEnabled(clickable);
  // The inactive icons are tinted too, so a later SetTexts that swaps the layout shows the current
  // colour.
  for (AtlasImage* i : {icon.get(), icon1.get(), icon2.get()}) i->SetColor(fg);
  countLabel->SetColor(fg);
  background->SetColor(bg);
  if (indicator) indicator->SetEnabled(indicatorOn);
}

void EquipSlotView::ShowUnavailable() {
  ApplyLook(Look::Unavailable, colors_.unavailableAlpha, false, colors_.unavailableForeground,
            colors_.unavailableBackground, false);
}
void EquipSlotView::ShowCurrent() {
  ApplyLook(Look::Current, 1.0f, false, colors_.currentForeground, colors_.currentBackground, true);
}
void EquipSlotView::ShowSwitchable() {
  ApplyLook(Look::Switchable, 1.0f, true, colors_.switchableForeground, colors_.switchableBackground, false);
}

namespace {
std::optional<int>& Selected() {
  static std::optional<int> selected;
  return selected;
}
}  // namespace

void EquipSlotBinder::SetSelectedSlot(std::optional<int> slot) { Selected() = slot; }
std::optional<int> EquipSlotBinder::SelectedSlot() { return Selected(); }

EquipSlotBinder::~EquipSlotBinder() { Detach(); }

// Locking keeps only the shared cell alive, not the view, so the pointer is for immediate use and
// must not be stored.
EquipSlotView* EquipSlotBinder::View() const {
  std::shared_ptr<EquipSlotView*> handle = view_.lock();
  return handle ? *handle : nullptr;
}

void EquipSlotBinder::Detach() {
  if (EquipSlotView* view = View(); view && viewToken_ != 0) view->RemoveClickListener(viewToken_);
  viewToken_ = 0;
  view_.reset();
}

void EquipSlotBinder::Init(EquipSlotView* view, EquipmentPtr equipment, std::optional<int> slotKey) {
  Detach();
  if (view) {
    view_ = view->Handle();
    viewToken_ = view->AddClickListener([this] { clicked_.Invoke(); });
  }
  slotKey_ = slotKey;
  // Read before the move below, which leaves equipment empty.
  visible_ = equipment != nullptr;
  SetEquipment(std::move(equipment));
}

// Null equipment drops the source, so the next Refresh hides the slot. The visible flag is left as
// Init decided it.
void EquipSlotBinder::SetEquipment(EquipmentPtr equipment) {
  if (!equipment) {
    source_ = nullptr;
    return;
  }
  source_ = CreateEquipSlotSource(equipment);
  EquipSlotView* view = View();
  if (!source_ || !view) return;
  view->SetTexts(source_->DisplayName(), kIconPrefix + source_->FirstIcon(), kIconPrefix + source_->SecondIcon(),
                  source_->TwoIcons());
}

void EquipSlotBinder::Refresh() {
  EquipSlotView* view = View();
  if (!view) return;
  if (!visible_ || !source_) {
    view->SetShown(false);
    return;
  }
  view->SetShown(true);
  if (source_->CountShown()) {
    view->SetCounts(source_->FirstCount(), source_->SecondCount());
    view->SetCountShown(true);
  } else {
    view->SetCountShown(false);
  }
  // A binder without a key looks current whatever is selected. With key 2, a selection of 2 gives
  // current, while 1 or no selection leaves the choice to the source's usability.
  if (!slotKey_ || slotKey_ == Selected()) {
    view->ShowCurrent();
  } else if (source_->Switchable()) {
    view->ShowSwitchable();
  } else {
    view->ShowUnavailable();
  }
  view->RefreshCount();
}

}  // namespace kestrel::ui
