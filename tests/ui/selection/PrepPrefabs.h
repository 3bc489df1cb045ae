#pragma once
// The match preparation views' prefabs, made by name as the interface root
// asks for them, and the slot step's map model. Header only (the fuzz
// targets use it too).

#include <string>

#include "PrepChildren.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "ui/selection/CharacterPickPanel.h"
#include "ui/selection/CharacterSelectView.h"
#include "ui/selection/prep/LoadoutPanels.h"
#include "ui/selection/prep/LoadoutStepView.h"
#include "ui/selection/prep/MatchPrepView.h"
#include "ui/selection/prep/MatchReadyView.h"
#include "ui/selection/prep/MatchRosterView.h"
#include "ui/selection/prep/OptionPicker.h"
#include "ui/selection/prep/RosterEntries.h"
#include "ui/selection/prep/SlotAssignView.h"
#include "util/SegmentBar.h"

namespace kestrel::ui::testing {

using Go = engine::Ref<engine::GameObject>;

template <class T>
inline engine::Ref<T> With(const Go& parent, const char* name) {
  return Under(parent, name)->AddComponent<T>();
}

/// A toggle's children (graphic, selected mark, lock, open, selection, label).
inline Go Toggle(const Go& parent, const std::string& name) {
  Go t = Under(parent, name.c_str());
  With<engine::Image>(t, ToggleWidget::kGraphicPath);
  Under(t, ToggleWidget::kSelectedPath);
  for (const char* image : {LockableToggle::kLockPath, LockableToggle::kOpenPath, LockableToggle::kSelectionPath}) {
    With<engine::Image>(t, image);
  }
  With<engine::Text>(t, LockableToggle::kLabelPath);
  Go tab = Under(t, "Tab");
  With<engine::Text>(tab, "Label");
  With<engine::Image>(tab, "Icon");
  Under(tab, "Marker");
  return t;
}

/// A slot cell of the map model: images, names and five portrait holders of 40 by 50.
inline Go SlotCell(const Go& parent, const std::string& name) {
  Go c = Under(parent, name.c_str());
  for (const char* image : {SlotGridCell::kImageAPath, SlotGridCell::kImageBPath, SlotGridCell::kImageCPath,
                            SlotGridCell::kImageDPath}) {
    With<engine::Image>(c, image);
  }
  With<engine::Text>(c, SlotGridCell::kNamePath);
  With<engine::Text>(c, SlotGridCell::kSecondNamePath);
  Go members = Under(c, SlotGridCell::kMembersPath);
  for (int i = 0; i < 5; ++i) {
    Go icon = Under(members, std::to_string(i).c_str());
    engine::RectTransform::Of(icon)->SetSizeDelta({40, 50});
    icon->AddComponent<engine::Image>();
  }
  return c;
}

/// An option entry of the picker or a slot strip.
inline Go OptionEntry(const Go& parent, const std::string& name) {
  Go e = Under(parent, name.c_str());
  With<engine::Text>(e, OptionItem::kNamePath);
  for (const char* child : {OptionItem::kMarkedPath, OptionItem::kSelectionPath, OptionItem::kSecondMarkedPath}) {
    Under(e, child);
  }
  With<engine::Image>(e, OptionItem::kIconPath);
  return e;
}

inline Go Options(const Go& parent, const char* name, int count) {
  Go items = Under(parent, name);
  for (int i = 0; i < count; ++i) OptionEntry(items, std::to_string(i));
  return items;
}

/// A character slot: icon, taken mark, lock badge with its text, chosen mark.
inline Go PickSlot(const Go& parent, const char* name) {
  Go slot = Under(parent, name);
  slot->AddComponent<CharacterSlot>();
  for (const char* image : {CharacterSlot::kIconPath, CharacterSlot::kTakenPath, CharacterSlot::kChosenPath}) {
    With<engine::Image>(slot, image);
  }
  With<engine::Text>(With<engine::Image>(slot, CharacterSlot::kLockPath)->gameObject(), "Text");
  return slot;
}

/// The character pick panel: two slots, the side text, the info and context block, the portrait.
inline Go PickPanel(const Go& parent) {
  Go panel = Under(parent, CharacterSelectView::kPanelPath);
  panel->AddComponent<CharacterPickPanel>();
  Go slots = Under(panel, CharacterPickPanel::kSlotsPath);
  PickSlot(slots, "Default");
  PickSlot(slots, "Template");
  With<engine::Text>(panel, CharacterPickPanel::kSideTextPath);
  Go info = Under(panel, CharacterPickPanel::kInfoPath);
  for (const char* image : {CharacterInfoBlock::kIconPath, ContextInfoBlock::kIconPath}) With<engine::Image>(info, image);
  for (const char* text : {CharacterInfoBlock::kNamePath, CharacterInfoBlock::kExtraPath,
                           CharacterInfoBlock::kDescriptionPath, ContextInfoBlock::kNamePath}) {
    With<engine::Text>(info, text);
  }
  for (const char* rating : CharacterInfoBlock::kRatingPaths) {
    Go bar = Under(info, rating);
    for (int i = 0; i < 5; ++i) With<engine::Image>(bar, std::to_string(i).c_str());
    bar->AddComponent<util::SegmentBar>();
  }
  Go portrait = Under(panel, CharacterPickPanel::kPortraitPath);
  for (const char* image : {CharacterPortraitBlock::kSideAPath, CharacterPortraitBlock::kSideBPath,
                            CharacterPortraitBlock::kPortraitPath}) {
    With<engine::Image>(portrait, image);
  }
  return panel;
}

inline Go RosterList(const Go& parent, const char* name) {
  Go list = Under(parent, name);
  for (int i = 0; i < 5; ++i) {
    Go e = Under(list, std::to_string(i).c_str());
    With<engine::Text>(e, RosterEntry::kNamePath);
    With<engine::Image>(e, RosterEntry::kPortraitPath);
    With<engine::Text>(e, RosterEntry::kProgressPath);
    Under(e, RosterEntry::kDonePath);
    Under(e, RosterEntry::kMarkPath);
  }
  return list;
}

inline Go PrepPrefab(const std::string& name) {
  Go root = Under(nullptr, name.c_str());
  if (name == MatchPrepView::kPrefabName) {
    Go content = Under(root, "Content");
    Go tabs = Under(content, "Tabs");
    for (const char* tab : MatchPrepView::kTabPaths) Toggle(tabs, tab);
    With<engine::Button>(content, "ModeButton");
    With<engine::Text>(content, "MapName");
    With<engine::Text>(content, "ModeName");
    With<engine::Button>(root, "NextButton");
    With<engine::Text>(root, "Title");
  } else if (name == SlotAssignView::kPrefabName) {
    Go markers = Under(root, SlotAssignView::kMarkersPath);
    for (int i = 0; i < 5; ++i) Toggle(markers, SlotAssignView::kMarkerPrefix + std::to_string(i));
    With<engine::Image>(root, SlotAssignView::kMapImagePath);
    With<engine::Text>(root, SlotAssignView::kTitlePath);
    Under(root, SlotAssignView::kContentPath);
  } else if (name == LoadoutStepView::kPrefabName) {
    With<engine::Image>(root, LoadoutStepView::kPortraitPath);
    Go picker = Under(root, LoadoutStepView::kPickerPath);
    Go content = Under(picker, "Content");
    With<engine::Text>(content, "KindTitle");
    With<engine::Text>(content, "SelectedName");
    Options(content, "Items", 4);
    Under(content, "Confirm");
    Under(content, "Close");
    Go detail = Under(root, LoadoutStepView::kDetailPath);
    With<engine::Text>(detail, LoadoutDetailPanel::kNamePath);
    With<engine::Image>(detail, LoadoutDetailPanel::kIconPath);
    With<engine::Text>(detail, LoadoutDetailPanel::kClassPath);
    Under(detail, LoadoutDetailPanel::kEmptySlotsPath);
    Under(detail, LoadoutDetailPanel::kHeaderPath);
    Go stats = Under(detail, "Stats");
    for (int i = 0; i < 4; ++i) {
      With<engine::Text>(stats, ("Label" + std::to_string(i)).c_str());
      Go bar = Under(stats, ("Bar" + std::to_string(i)).c_str());
      auto rect = engine::RectTransform::Of(bar);
      rect->SetSizeDelta({200, 20});
      rect->SetAnchoredPosition({10, 100 - 30.0f * static_cast<float>(i)});
      With<engine::Text>(bar, "Value");
      With<engine::Image>(bar, "Fill");
    }
    Go slots = Under(root, LoadoutStepView::kDetailSlotsPath);
    Options(slots, LoadoutDetailPanel::kSlotsPath, 4);
    Go cells = Under(root, LoadoutStepView::kCellsPath);
    for (const char* group : LoadoutCellPanel::kGroupPaths) {
      Go g = Under(cells, group);
      for (int i = 0; i < 3; ++i) {
        Go cell = Under(g, std::to_string(i).c_str());
        With<engine::Text>(cell, LoadoutCell::kNamePath);
        With<engine::Image>(cell, LoadoutCell::kIconPath);
        Under(cell, LoadoutCell::kEquippedPath);
        Under(cell, LoadoutCell::kSelectionPath);
        cell->AddComponent<engine::CanvasGroup>();
        if (std::string(group) == "Type1") Options(Under(cell, LoadoutCell::kStripPath), CellOptionStrip::kItemsPath, 4);
      }
    }
    Under(cells, LoadoutCellPanel::kType4HeaderPath);
    Under(cells, LoadoutCellPanel::kType3HeaderPath);
  } else if (name == MatchReadyView::kPrefabName) {
    Go roster = Under(root, MatchReadyView::kRosterPath);
    RosterList(roster, ReadyRosterPanel::kMembersPath);
    Under(roster, ReadyRosterPanel::kDetailPath);
    Go button = Under(root, MatchReadyView::kButtonPath);
    button->AddComponent<engine::Button>();
    With<engine::Text>(button, "Label");
  } else if (name == CharacterSelectView::kPrefabName) {
    PickPanel(root);
  } else if (name == MatchRosterView::kPrefabName) {
    RosterList(root, MatchRosterPresenter::kEntriesPath);
    With<engine::Text>(root, MatchRosterPresenter::kCountdownPath);
    Under(root, MatchRosterView::kButtonPath);
  }
  return root;
}

/// The map model of mode 1 on map 10: three cells and their highlights.
inline Go MapModel(int cells = 3) {
  Go model = Under(nullptr, "solo_depot_a");
  for (int i = 0; i < cells; ++i) SlotCell(model, std::to_string(i));
  Go highlights = Under(model, SlotGrid::kHighlightPath);
  for (int i = 0; i < cells; ++i) Under(highlights, std::to_string(i).c_str());
  return model;
}

}  // namespace kestrel::ui::testing
