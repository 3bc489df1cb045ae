/*
 * Builds object trees whose child paths come from the view classes' own constants, so a renamed
 * path reaches the prefab without an edit here. ResultChild finds or creates each object on a
 * path, and the builders hang components on what it returns. Paths inside a row, tab, group or
 * section are relative to that object, so its own object is made first and passed on as the
 * parent.
 */
#pragma once
// The match result view's prefab made in code: the tab strip and its
// controls, the backdrop, both roster groups with five rows each, the
// experience page and the roll page. Header only: it needs ui_result, which
// the test support library does not link.
#include <cstdio>
#include <string>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "ui/LocalizedText.h"
#include "ui/result/BattleResultView.h"
#include "ui/result/ChanceRollGauge.h"
#include "ui/result/ExperienceSection.h"
#include "ui/result/MatchResultView.h"
#include "ui/result/ResultTabBar.h"
#include "ui/result/RosterRows.h"

namespace kestrel::testing {

// Walks the path one name at a time and creates what is missing, so paths with a common beginning
// share their parents and asking twice gives the same object. For "A/B" the first pass takes "A"
// and moves start to 2; the second finds no slash, takes "B" and stops.
inline engine::Ref<engine::GameObject> ResultChild(const engine::Ref<engine::GameObject>& parent, const std::string& path) {
  engine::Ref<engine::GameObject> at = parent;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    engine::Ref<engine::Transform> found = at->transform()->Find(name);
    if (!found) {
      engine::Ref<engine::GameObject> go = engine::GameObject::Create(name);
      go->transform()->SetParent(at->transform(), false);
      engine::RectTransform::Of(go);
      // Taken after RectTransform::Of has run, so it is the transform the object has by then.
      found = go->transform();
    }
    at = found->gameObject();
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return at;
}

// Fills one roster row. Call it once per row: the objects would be reused on a second call, but
// AddComponent would run on them again.
inline void MakeResultRow(const engine::Ref<engine::GameObject>& row) {
  using R = ui::RosterRow;
  // These get no component of their own here; the row needs them just to exist.
  for (const char* p : {R::kFirstMarkAPath, R::kFirstMarkBPath, R::kIconPath, R::kMarkAPath, R::kMarkBPath,
                        R::kInfoBlockerPath, R::kBadgeAnchorPath, R::kScriptActionPath, R::kRegistryActionPath}) {
    ResultChild(row, p);
  }
  ResultChild(row, R::kHighlightPath)->AddComponent<engine::Image>();
  for (const char* p : {R::kNamePath, R::kScorePath, R::kStatPaths[0], R::kStatPaths[1], R::kStatPaths[2]}) {
    ResultChild(row, p)->AddComponent<engine::Text>();
  }
  for (const char* p : {R::kToggleAPath, R::kToggleBPath}) {
    // The on and off paths are relative to the toggle, so each toggle gets its own pair.
    engine::Ref<engine::GameObject> toggle = ResultChild(row, p);
    ResultChild(toggle, R::kToggleOnPath);
    ResultChild(toggle, R::kToggleOffPath);
  }
}

// Assembles the whole view and returns its root, named by the view's prefab constant.
inline engine::Ref<engine::GameObject> MakeMatchResultPrefab() {
  using V = ui::MatchResultView;
  using B = ui::ResultTabBar;
  using E = ui::ExperienceSection;
  using G = ui::ChanceRollGauge;
  engine::Ref<engine::GameObject> root = engine::GameObject::Create(V::kPrefab);
  engine::RectTransform::Of(root);
  ResultChild(root, B::kLabelAPath)->AddComponent<engine::Text>();
  ResultChild(root, B::kLabelBPath)->AddComponent<engine::Text>();
  ResultChild(root, B::kAnchorAPath);
  ResultChild(root, B::kAnchorBPath);
  for (const char* p : B::kTabPaths) {
    // Button and image sit on the tab object itself, while the label is a child of it.
    engine::Ref<engine::GameObject> tab = ResultChild(root, p);
    tab->AddComponent<engine::Button>();
    tab->AddComponent<engine::Image>();
    ResultChild(tab, ui::ResultTabButton::kLabelPath)->AddComponent<engine::Text>();
  }
  for (const char* p : {B::kActionAPath, B::kActionBPath, B::kButtonCPath}) {
    ResultChild(root, p)->AddComponent<engine::Button>();
  }
  ResultChild(root, B::kPage1ExtraPath);
  for (const char* p : {B::kToggleAPath, B::kToggleBPath}) ResultChild(root, p)->AddComponent<engine::Toggle>();
  ResultChild(root, V::kInfoTextPath)->AddComponent<engine::Text>();
  ResultChild(root, V::kInfoIconPath);
  ResultChild(root, V::kBackdropPath);
  ResultChild(root, V::kBackdropClickPath);
  ResultChild(root, V::kRosterPagePath)->AddComponent<engine::Animator>();
  for (const char* p : V::kSideMarkPaths) ResultChild(root, p);
  for (const char* p : V::kGroupPaths) {
    engine::Ref<engine::GameObject> group = ResultChild(root, p);
    ResultChild(group, V::kGroupTitlePath)->AddComponent<engine::Text>();
    ResultChild(group, V::kGroupLabelPath)->AddComponent<engine::Text>();
    ResultChild(group, V::kGroupMarkAPath);
    ResultChild(group, V::kGroupMarkBPath);
    for (int i = 0; i < ui::RosterGroup::kRows; ++i) {
      char path[32];
      // Rows are numbered from 0 to kRows - 1. The buffer holds 31 characters and the terminator;
      // a longer path would be cut, and the row created under the cut name, so keep the format
      // short.
      std::snprintf(path, sizeof path, V::kGroupRowFormat, i);
      MakeResultRow(ResultChild(group, path));
    }
  }
  // The experience paths below start at this object, not at the root.
  engine::Ref<engine::GameObject> experience = ResultChild(root, V::kExperiencePath);
  ResultChild(experience, E::kLevelUpPath);
  for (const char* p : {E::kLevelPath, E::kProgressPath, E::kGainPath, E::kRewardPath, E::kBonusValuePath}) {
    ResultChild(experience, p)->AddComponent<engine::Text>();
  }
  ResultChild(experience, E::kBarPath)->AddComponent<engine::Slider>();
  ResultChild(experience, E::kOldFillPath);
  ResultChild(experience, E::kFillingPath)->AddComponent<engine::Image>();
  ResultChild(experience, E::kRankPath);
  engine::Ref<engine::GameObject> roll = ResultChild(root, V::kRollPath);
  ResultChild(roll, G::kWinPath);
  ResultChild(roll, G::kChancePath)->AddComponent<engine::Text>();
  ResultChild(roll, G::kTotalBarPath);
  // The needle is a slider, so its position is set as a slider value.
  ResultChild(roll, G::kNeedlePath)->AddComponent<engine::Slider>();
  ResultChild(roll, G::kBonusPath)->AddComponent<engine::Text>();
  ResultChild(roll, G::kRewardPath)->AddComponent<engine::Text>();
  return root;
}

/// The battle result panel's marks, texts and four hidden reward lines below `panel`.
inline void MakeBattleResultPanel(const engine::Ref<engine::GameObject>& panel) {
  using P = ui::ResultPanel;
  for (const char* p : {P::kSide1Path, P::kExtraPath, P::kDefeatPath, P::kSide2Path, P::kVictoryPath}) ResultChild(panel, p);
  for (const char* p : {P::kOutcomePath, P::kScoreAPath, P::kScoreBPath}) ResultChild(panel, p)->AddComponent<engine::Text>();
  ResultChild(panel, P::kModePath)->AddComponent<engine::Text>();
  // The second lookup returns the object made just above, so the text and its localizer share one
  // object.
  ResultChild(panel, P::kModePath)->AddComponent<ui::LocalizedText>();
  for (int i = 0; i < P::kRewardLines; ++i) {
    // The index is appended straight to the prefix, starting at 0.
    auto line = ResultChild(panel, P::kRewardLinePrefix + std::to_string(i));
    ResultChild(line, P::kRewardNamePath)->AddComponent<engine::Text>();
    ResultChild(line, P::kRewardValuePath)->AddComponent<engine::Text>();
    // Switching off the line hides its name and value with it; a test sees them once the line is
    // activated.
    line->SetActive(false);
  }
}

}  // namespace kestrel::testing
