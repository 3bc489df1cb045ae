/*
 * Assembles object trees by hand whose child names are the path constants of the view classes, so
 * a view finds its parts as it would in a real prefab. Small helpers build the repeated pieces
 * (toggles, slot cells, roster rows), and PrepPrefab picks the tree by the view's prefab name.
 * Only names, components and a few sizes are set. A part missing here is missing for the view too,
 * so a new path constant in a view may need a child here.
 */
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

// Returns the component and not the object; use Under when children have to be added below.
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
  // A second label and icon, apart from the toggle's own, sit under "Tab".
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
    // The holders are named "0" to "4", so each can be found by its index.
    Go icon = Under(members, std::to_string(i).c_str());
    // The size is set explicitly, so that whatever depends on a holder's size has known numbers to
    // work with.
    engine::RectTransform::Of(icon)->SetSizeDelta({40, 50});
    icon->AddComponent<engine::Image>();
  }
  return c;
}

inline Go RosterList(const Go& parent, const char* name) {
  Go list = Under(parent, name);
  // There are always five rows, however many members the match has, so a test with fewer members
  // also covers unused rows.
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
  // A null parent makes this a root object. A name that matches no branch below returns it bare,
  // without children.
  Go root = Under(nullptr, name.c_str());
  if (name == MatchPrepView::kPrefabName) {
    Go content = Under(root, "Content");
    Go tabs = Under(content, "Tabs");
    // The tabs come from the view's own list, so their number and names follow it.
    for (const char* tab : MatchPrepView::kTabPaths) Toggle(tabs, tab);
    With<engine::Button>(content, "ModeButton");
    With<engine::Text>(content, "MapName");
    With<engine::Text>(content, "ModeName");
    With<engine::Button>(root, "NextButton");
    With<engine::Text>(root, "Title");
  } else if (name == SlotAssignView::kPrefabName) {
    Go markers = Under(root, SlotAssignView::kMarkersPath);
    // The marker names are the prefix followed by the index, from 0 to 4.
    for (int i = 0; i < 5; ++i) Toggle(markers, SlotAssignView::kMarkerPrefix + std::to_string(i));
    With<engine::Image>(root, SlotAssignView::kMapImagePath);
    With<engine::Text>(root, SlotAssignView::kTitlePath);
    Under(root, SlotAssignView::kContentPath);
  } else if (name == MatchReadyView::kPrefabName) {
    Go roster = Under(root, MatchReadyView::kRosterPath);
    // The ready view and the roster view use the same row layout and differ only in the name and
    // parent of the list.
    RosterList(roster, ReadyRosterPanel::kMembersPath);
    Under(roster, ReadyRosterPanel::kDetailPath);
    Go button = Under(root, MatchReadyView::kButtonPath);
    // The button component goes on the object itself, and its text on a child, so the object is
    // kept in a variable instead of using With.
    button->AddComponent<engine::Button>();
    With<engine::Text>(button, "Label");
  } else if (name == MatchRosterView::kPrefabName) {
    RosterList(root, MatchRosterPresenter::kEntriesPath);
    With<engine::Text>(root, MatchRosterPresenter::kCountdownPath);
    Under(root, MatchRosterView::kButtonPath);
  }
  return root;
}

/// The map model of mode 1 on map 10: three cells and their highlights.
inline Go MapModel(int cells = 3) {
  // The name equals the last part of the asset key under which the fixture registers the model.
  Go model = Under(nullptr, "solo_depot_a");
  for (int i = 0; i < cells; ++i) SlotCell(model, std::to_string(i));
  // The highlights have a parent of their own because they carry the same numbers as the cells;
  // highlight i belongs to cell i, so both loops must use the same count.
  Go highlights = Under(model, SlotGrid::kHighlightPath);
  for (int i = 0; i < cells; ++i) Under(highlights, std::to_string(i).c_str());
  return model;
}

}  // namespace kestrel::ui::testing
