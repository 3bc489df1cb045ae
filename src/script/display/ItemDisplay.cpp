/*
 * Builds a display of the requested kind, gives it an instance and fills that instance from the
 * scripts' item table. Load, LoadAsync and SetInstance meet in the same sequence: store the
 * instance, let the kind find its parts in OnInstanceReady, then Show the kept pair. A pair set
 * before the instance arrives is therefore kept and drawn later. Parts that were not found stay
 * null and are skipped. Release sets a flag that makes a late load or a new instance be ignored.
 */
#include "script/display/ItemDisplay.h"

#include <exception>
#include <optional>
#include <string>

#include "config/tables/LoadoutRules.h"
#include "core/Log.h"
#include "core/TransformUtil.h"
#include "script/LuaCallbacks.h"
#include "settings/ConfigText.h"

namespace kestrel::script {

namespace {

// A script configuration value; scripts without the lookup give the default.
template <class T>
std::optional<T> Query(int32_t row, const char* field, std::optional<T> fallback) {
  // A NullReferenceError gives the fallback without a log line, while other standard exceptions
  // are logged with the field name. Neither leaves this function, so a failed lookup does not
  // interrupt drawing.
  try {
    return LuaCallbacks::QueryValue<T>(ItemDisplay::kItemTable, row, field, fallback);
  } catch (const NullReferenceError&) {
    return fallback;
  } catch (const std::exception& e) {
    Log::Error(std::string("item display: the item table lookup of ") + field + " failed: " + e.what());
    return fallback;
  }
}

// A missing value reads as 0, which callers take as no name text, no numeric level or no stars.
int64_t QueryInt(int32_t row, const char* field) { return Query<int64_t>(row, field, 0).value_or(0); }

template <class T>
engine::Ref<T> ChildComponent(const engine::Ref<engine::Transform>& root, const char* name) {
  return root ? TransformFinder::FindChildComponent<T>(root, name) : engine::Ref<T>();
}

engine::Ref<engine::GameObject> ChildObject(const engine::Ref<engine::Transform>& root, const char* name) {
  engine::Ref<engine::Transform> t = root ? TransformFinder::FindChild(root, name) : engine::Ref<engine::Transform>();
  return t ? t->gameObject() : engine::Ref<engine::GameObject>();
}

}  // namespace

std::shared_ptr<ItemDisplay> ItemDisplay::CreateByKind(int kind) {
  switch (kind) {
    case kLevelKind:
      return std::make_shared<ItemLevelDisplay>();
    case kStarKind:
      return std::make_shared<ItemStarDisplay>();
    case kIconSlotKind:
      return std::make_shared<ScriptIconSlot>();
    case kCountSlotKind:
      return std::make_shared<CountLabelSlot>();
    default:
      return std::make_shared<ItemIconDisplay>();
  }
}

// With `now` the instance is set up before this returns, provided the prefab loads. Otherwise the
// caller gets a display that has no instance yet and can already take a pair.
std::shared_ptr<ItemDisplay> ItemDisplay::Create(int kind, const engine::Ref<engine::Transform>& parent, bool now) {
  std::shared_ptr<ItemDisplay> display = CreateByKind(kind);
  if (now) {
    display->Load(parent);
  } else {
    display->LoadAsync(parent);
  }
  return display;
}

std::shared_ptr<ItemDisplay> ItemDisplay::CreateOn(int kind, const engine::Ref<engine::Transform>& instance) {
  std::shared_ptr<ItemDisplay> display = CreateByKind(kind);
  display->SetInstance(instance);
  return display;
}

std::string ItemDisplay::GetItemName(int64_t id) {
  int64_t textId = QueryInt(RowOf(id), kNameField);
  if (textId <= 0) return {};
  settings::ConfigText::TextSource source = settings::ConfigText::GetTextSource();
  return source ? source(static_cast<int>(textId)) : std::string();
}

// Id 12003 gives row 12 and level 3; id 999 gives row 0 and level 0.
int32_t ItemDisplay::RowOf(int64_t id) { return config::SplitRank(id, nullptr).Major; }
int32_t ItemDisplay::LevelOf(int64_t id) { return config::SplitRank(id, nullptr).Minor; }

void ItemDisplay::SetId(int64_t id) { SetPair(RowOf(id), LevelOf(id)); }

void ItemDisplay::SetTime(int64_t milliseconds) {
  // Both operators truncate toward zero: 12345 ms becomes the pair (12, 345), while 500 ms has no
  // whole second and becomes (0, 0).
  const int64_t seconds = milliseconds / 1000;
  SetPair(static_cast<int32_t>(seconds), seconds != 0 ? static_cast<int32_t>(milliseconds % 1000) : 0);
}

std::string ItemDisplay::GetTimeText(int64_t milliseconds) {
  const long textId = LuaCallbacks::Invoke<long>(LuaValue(std::string(kTimeTextQuery)), milliseconds / 1000, LuaValue(), 0);
  if (textId <= 0) return {};
  settings::ConfigText::TextSource source = settings::ConfigText::GetTextSource();
  return source ? source(static_cast<int>(textId)) : std::string();
}

void ItemDisplay::ResetState() {
  released_ = true;
  parent_ = nullptr;
  instance_ = nullptr;
}

// Show runs before the new pair is stored, so an override must use its arguments: rowId_ and
// level_ still hold the previous pair at that point. If Show throws, the previous pair stays.
void ItemDisplay::SetPair(int32_t rowId, int32_t level) {
  Show(rowId, level);
  rowId_ = rowId;
  level_ = level;
}

void ItemDisplay::Release() {
  released_ = true;
  parent_ = nullptr;
  instance_ = nullptr;
  prefabs_.ReleaseAll();
}

// The parent has to be stored before Adopt, because OnInstanceReady fits the new instance to
// parent_.
void ItemDisplay::Load(const engine::Ref<engine::Transform>& parent) {
  parent_ = parent;
  std::string path = GetPrefabPath();
  Adopt(prefabs_.Load<engine::GameObject>(path), path);
}

void ItemDisplay::LoadAsync(const engine::Ref<engine::Transform>& parent) {
  parent_ = parent;
  std::string path = GetPrefabPath();
  // The prefab loads in the background; its completion comes on a later frame.
  std::weak_ptr<ItemDisplay> weak = weak_from_this();
  // The callback holds only a weak pointer, so a pending load does not keep the display alive. The
  // path is captured by value because it must outlive this call for the error message in Adopt.
  prefabs_.LoadAsync(path, typeid(engine::GameObject), [weak, path](engine::Ref<engine::Object> loaded) {
    std::shared_ptr<ItemDisplay> self = weak.lock();
    if (!self || self->released_) return;
    self->Adopt(loaded.As<engine::GameObject>(), path);
  });
}

// OnInstanceReady searches below instance_, and Show writes to the parts found there, so these
// three steps must keep their order. Without an earlier SetPair the pair shown is (0, 0).
void ItemDisplay::Adopt(const engine::Ref<engine::GameObject>& prefab, const std::string& path) {
  if (released_) return;
  if (!prefab) {
    Log::Error("item display: no prefab at " + path);
    return;
  }
  instance_ = engine::Object::Instantiate(prefab)->transform();
  OnInstanceReady();
  Show(rowId_, level_);
}

void ItemDisplay::SetInstance(const engine::Ref<engine::Transform>& instance) {
  if (released_) return;
  if (!instance) {
    Log::Error("item display: no transform was given");
    return;
  }
  instance_ = instance;
  OnInstanceReady();
  Show(rowId_, level_);
}

void ItemDisplay::Fit() {
  if (instance_) TransformUtil::FitToParent(instance_, parent_);
}

// ---------------------------------------------------------------- icons

void ItemIconDisplay::TakeIcons() {
  // A failed search keeps the primary icon already held, but replaces the secondary icon with
  // null.
  if (engine::Ref<engine::Image> icon = ChildComponent<engine::Image>(instance_, kPrimaryIconName)) PrimaryIcon = icon;
  SecondaryIcon = ChildComponent<engine::Image>(instance_, kSecondaryIconName);
}

void ItemIconDisplay::OnInstanceReady() {
  Fit();
  TakeIcons();
}

void ItemIconDisplay::ShowIcons(int32_t rowId) {
  if (!Holder) return;
  // An empty name disables the image, so the sprite of the row shown before does not linger. A
  // name such as "sword" loads "ui/icons/sword" through Holder, which keeps the sprite until
  // Release.
  auto fill = [&](const engine::Ref<engine::Image>& icon, const char* field) {
    if (!icon) return;
    std::string name = Query<std::string>(rowId, field, std::nullopt).value_or("");
    if (name.empty()) {
      icon->SetEnabled(false);
      return;
    }
    icon->SetEnabled(true);
    icon->SetSprite(Holder->Load<engine::Sprite>(kSpriteFolder + name));
  };
  fill(PrimaryIcon, kPrimaryIconField);
  fill(SecondaryIcon, kSecondaryIconField);
}

// Holder covers the sprites and the base class covers the prefab, so both releases are needed.
void ItemIconDisplay::Release() {
  PrimaryIcon = nullptr;
  SecondaryIcon = nullptr;
  if (Holder) Holder->ReleaseAll();
  ItemDisplay::Release();
}

// ---------------------------------------------------------------- count slot

void CountLabelSlot::OnInstanceReady() {
  Fit();
  if (engine::Ref<engine::Text> text = ChildComponent<engine::Text>(instance_, kCountChildName)) text_ = text;
}

// The pair's second half is the count: SetPair(5, 20) shows "20".
void CountLabelSlot::Show(int32_t rowId, int32_t count) {
  (void)rowId;
  if (text_) text_->SetText(std::to_string(count));
}

void CountLabelSlot::Release() {
  text_ = nullptr;
  ItemDisplay::Release();
}

// ---------------------------------------------------------------- levels

void StarWidget::Bind(const engine::Ref<engine::Transform>& t) {
  Clear();
  if (!t) return;
  Root = t->gameObject();
  Animator = Root->GetComponent<engine::Animator>();
  Base = ChildObject(t, kBaseName);
  Fill = ChildObject(t, kFillName);
}

void ItemLevelDisplay::OnInstanceReady() {
  ItemIconDisplay::OnInstanceReady();
  if (engine::Ref<engine::Transform> row = instance_ ? TransformFinder::FindChild(instance_, kStarRowName) : nullptr) {
    // Widgets follow child order, so Stars[0] is the first star and level n corresponds to index n
    // - 1.
    for (int i = 0; i < row->childCount(); ++i) {
      StarWidget star;
      star.Bind(row->GetChild(i));
      Stars.push_back(star);
    }
  }
  TakeIcons();
  LevelGroup = ChildObject(instance_, kLevelGroupName);
  LevelText = ChildComponent<engine::Text>(instance_, kLevelTextName);
  Show(rowId_, level_);
}

// LevelVisible affects the level parts only; the icons are filled either way. A change to the flag
// reaches the screen at the next Show.
void ItemLevelDisplay::Show(int32_t rowId, int32_t level) {
  ShowIcons(rowId);
  if (LevelVisible) {
    bool numeric = QueryInt(rowId, kNumericLevelField) > 0;
    auto stars = static_cast<int32_t>(QueryInt(rowId, kStarCountField));
    ShowLevelParts(numeric, level, stars);
    return;
  }
  if (LevelGroup) LevelGroup->SetActive(false);
  for (StarWidget& s : Stars) s.SetRootActive(false);
}

void ItemLevelDisplay::ShowLevelParts(bool numeric, int32_t level, int32_t stars) {
  if (numeric) {
    if (LevelGroup) LevelGroup->SetActive(true);
    if (LevelText) LevelText->SetText(std::to_string(level));
    for (StarWidget& s : Stars) s.SetRootActive(false);
    return;
  }
  // With five widgets, level 2 and 3 stars, indices 0 to 2 are shown and 0 and 1 are filled. The
  // index is made signed so that a negative level or star count compares as below zero and
  // activates nothing.
  if (LevelGroup) LevelGroup->SetActive(false);
  for (size_t i = 0; i < Stars.size(); ++i) {
    auto index = static_cast<int64_t>(i);
    Stars[i].SetRootActive(index < stars);
    Stars[i].SetFillActive(index < level);
  }
}

void ItemLevelDisplay::Release() {
  // The widgets stay in the vector but lose their references, so later star calls have no effect
  // on the instance.
  for (StarWidget& s : Stars) s.Clear();
  PrimaryIcon = nullptr;
  SecondaryIcon = nullptr;
  LevelGroup = nullptr;
  LevelText = nullptr;
  if (Holder) Holder->ReleaseAll();
  ItemDisplay::Release();
}

// Reads the stored pair's row from the table on each call; a row without the numeric field counts
// as star-levelled.
bool ItemLevelDisplay::StarsShown() const { return LevelVisible && QueryInt(rowId_, kNumericLevelField) <= 0; }

void ItemStarDisplay::PlayCurrentStar() {
  if (!StarsShown()) return;
  // Level 3 plays Stars[2]; a level of 0 or beyond the row plays nothing.
  if (level_ > 0 && static_cast<size_t>(level_) <= Stars.size()) Stars[level_ - 1].Play(kCurrentState);
}

void ItemStarDisplay::PlayNextStar() {
  if (!StarsShown()) return;
  // At level 2 this fills and plays Stars[2], the third star. The stored level does not change, so
  // the next Show of level 2 empties that star again.
  if (level_ >= 0 && static_cast<size_t>(level_) < Stars.size()) {
    Stars[level_].SetFillActive(true);
    Stars[level_].Play(kNextState);
  }
}

void ItemStarDisplay::PlayAllStars() {
  if (!StarsShown()) return;
  for (StarWidget& s : Stars) s.Play(kAllState);
}

}  // namespace kestrel::script
