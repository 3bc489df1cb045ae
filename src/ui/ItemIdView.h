#pragma once
// Two components that put an item on screen by its composite id: ItemIdView
// shows the item's icons (a slot display under IconParent, made on first
// use), its name and its level; ItemLevelLabel writes the level with a
// prefix. Rows below the constant 2021 show no level.

#include <cstdint>
#include <memory>

#include "engine/Behaviour.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "script/display/ItemDisplay.h"
#include "ui/LocalizedText.h"

namespace kestrel::ui {

class ItemLevelLabel : public engine::Behaviour {
 public:
  static constexpr const char* kPrefix = "Lv.";
  engine::Ref<engine::Text> LevelText;
  void SetLevel(int32_t level);
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ItemLevelLabel(*this));
  }
};

class ItemIdView : public engine::Behaviour {
 public:
  /// The constant row whose value is the first row id that shows a level.

  engine::Ref<engine::Transform> IconParent;
  engine::Ref<ItemLevelLabel> LevelLabel;
  engine::Ref<LocalizedText> NameText;
  std::shared_ptr<script::ItemDisplay> Display;

  void SetId(int64_t id);
  void ShowIcon(int64_t id);
  void ShowName(int32_t rowId);
  void ShowLevel(int32_t rowId, int32_t level);

  std::unique_ptr<engine::Component> Clone() const override {
    auto copy = std::make_unique<ItemIdView>();
    copy->IconParent = IconParent;
    copy->LevelLabel = LevelLabel;
    copy->NameText = NameText;
    return copy;
  }
};

}  // namespace kestrel::ui
