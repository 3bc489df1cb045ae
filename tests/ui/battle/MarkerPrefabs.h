/*
 * Builds bare object trees that the marker views can search by path, with just the components
 * placed here. Each builder starts from a parentless root and returns it, and nested HudChild
 * calls make a parent and its child in one expression. Paths mostly come from the views' own
 * constants, so a renamed constant carries over, while literal names such as Template have to be
 * kept in step by hand.
 */
#pragma once
// The prefabs of the heads-up marker views as the tests and benchmarks build
// them: the character markers' template, the position marks' widget, the
// battle marker view's marker prefabs and the damage direction view.

#include <string>

#include "engine/Animation.h"
#include "support/HudBattle.h"
#include "ui/battle/BattleWidgets.h"
#include "ui/battle/BattleWorldMarkers.h"
#include "ui/battle/CharacterMarkerView.h"
#include "ui/battle/DamageDirectionView.h"
#include "ui/battle/WorldMarkerView.h"
#include "ui/framework/SegmentBar.h"

namespace kestrel::ui::testing {

using kestrel::testing::HudChild;

inline engine::Ref<engine::GameObject> CharacterMarkerPrefab() {
  auto root = HudChild(nullptr, CharacterMarkerView::kPrefabName);
  auto markers = HudChild(root, "Markers");
  engine::RectTransform::Of(markers)->SetSizeDelta({1920, 1080});
  auto t = HudChild(markers, "Template");
  // Switched off before its parts are added, so the template itself is not active under the
  // markers.
  t->SetActive(false);
  auto body = HudChild(t, CharacterMarker::kBodyPath);
  // The inner call makes the badge under the body, the outer one its icon under the badge; the
  // bars below are built the same way.
  for (const char* badge : {CharacterMarker::kBadgeAPath, CharacterMarker::kBadgeBPath})
    HudChild(HudChild(body, badge), CharacterMarker::kBadgeIconPath)->AddComponent<engine::Image>();
  HudChild(body, CharacterMarker::kStatusPath)->AddComponent<StatusBadge>();
  auto bars = HudChild(body, CharacterMarker::kBarGroupPath);
  bars->AddComponent<engine::Image>();
  HudChild(bars, SegmentBar::kFillPath)->AddComponent<engine::Image>();
  for (const char* bar : {CharacterMarker::kFillGroupPath, CharacterMarker::kFriendBarAPath, CharacterMarker::kFriendBarBPath})
    HudChild(HudChild(body, bar), CharacterMarker::kFillPath)->AddComponent<engine::Image>();
  auto edge = HudChild(t, CharacterMarker::kEdgePath);
  HudChild(edge, CharacterMarker::kPartJPath);
  HudChild(edge, CharacterMarker::kEdgeIconPath)->AddComponent<engine::Image>();
  HudChild(edge, CharacterMarker::kNamePath)->AddComponent<engine::Text>();
  HudChild(edge, CharacterMarker::kArrowPath);
  HudChild(HudChild(edge, CharacterMarker::kPartYPath), CharacterMarker::kProgressPath)->AddComponent<engine::Image>();
  return root;
}

// The template carries its MarkerWidget already and, unlike the character marker's, stays active.
inline engine::Ref<engine::GameObject> WorldMarkPrefab() {
  auto root = HudChild(nullptr, WorldMarkerView::kPrefabName);
  auto t = HudChild(HudChild(root, "Markers"), "Template");
  t->AddComponent<MarkerWidget>();
  HudChild(t, MarkerWidget::kDistancePath)->AddComponent<engine::Text>();
  HudChild(t, MarkerWidget::kAreaPath)->AddComponent<engine::Text>();
  return root;
}

// One tree holds the parts of both the placed object and the team object marker, so the same
// builder serves either under the name the caller gives. It is returned inactive.
inline engine::Ref<engine::GameObject> BattleMarkerPrefab(const std::string& name) {
  auto p = HudChild(nullptr, name);
  p->SetActive(false);
  HudChild(p, PlacedObjectMarker::kArrowPath);
  HudChild(p, TeamObjectMarker::kCountPath)->AddComponent<engine::Text>();
  HudChild(p, TeamObjectMarker::kThirdPath);
  return p;
}

inline engine::Ref<engine::GameObject> DirectionPrefab() {
  auto root = HudChild(nullptr, DamageDirectionView::kPrefabName);
  // Each parent gets a template of its own under the same name.
  for (const char* parent : DamageDirectionView::kParentPaths) HudChild(HudChild(root, parent), DamageDirectionView::kTemplateName);
  auto effects = HudChild(root, "Effects");
  HudChild(HudChild(effects, "Flash"), HitFlashWidget::kImagePath)->AddComponent<engine::Image>();
  auto anim = HudChild(effects, "HitAnim");
  anim->AddComponent<engine::Image>();
  // The animation component is added without a clip.
  anim->AddComponent<engine::Animation>();
  // The first tip is a bare object; the second also needs the content child that TimedTip names.
  HudChild(root, DamageDirectionView::kTipPaths[0]);
  HudChild(HudChild(root, DamageDirectionView::kTipPaths[1]), TimedTip::kContentName);
  return root;
}

}  // namespace kestrel::ui::testing
