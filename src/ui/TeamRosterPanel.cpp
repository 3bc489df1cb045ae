/*
 * Binds the prefab's widgets for one half of the roster and applies header values to them. Find
 * must run first, as the other methods work on the references it stores. A widget the prefab lacks
 * stays an empty reference, and the setters skip it. The header colours depend on the local side
 * read at the moment ColourHeaders runs.
 */
#include "ui/TeamRosterPanel.h"

#include "core/Log.h"
#include "engine/ui/RectTransform.h"
#include "ui/UIHelper.h"

namespace kestrel::ui {
namespace {
std::function<int()>& SideSource() {
  static auto* f = new std::function<int()>();
  return *f;
}
// Gives an empty reference if the parent, the child or the component is missing.
template <class C>
engine::Ref<C> FindUnder(const engine::Ref<engine::Transform>& under, const char* name) {
  engine::Ref<engine::Transform> t = under ? under->Find(name) : nullptr;
  return t ? t->gameObject()->GetComponent<C>() : engine::Ref<C>();
}
}  // namespace

void TeamRosterPalette::SetLocalSideSource(std::function<int()> source) { SideSource() = std::move(source); }
int TeamRosterPalette::LocalSide() { return SideSource() ? SideSource()() : 0; }

namespace detail {

void RosterHalfParts::Find(const engine::Ref<engine::GameObject>& half) {
  root = half;
  // Logged once here; root and slotRoot stay empty, so PrepareSlot later returns null without an
  // error for each slot.
  if (!half) {
    Log::Error("roster panel: a half of the roster is missing from the prefab");
    return;
  }
  engine::Ref<engine::Transform> t = half->transform();
  rootWidget = half->GetComponent<engine::RectTransform>();
  markerA = FindUnder<engine::Image>(t, TeamRosterNames::kMarkerA);
  markerB = FindUnder<engine::Image>(t, TeamRosterNames::kMarkerB);
  tint = FindUnder<engine::Image>(t, TeamRosterNames::kTint);
  slotRoot = t->Find(TeamRosterNames::kSlots);
  countLabel = FindUnder<engine::Text>(t, TeamRosterNames::kCount);
  if (tint) tint->SetEnabled(false);
}

// Slot objects are named by their zero-based index, "0" to "4". With a count of 3, slots 0 to 2
// are activated and 3 and 4 are switched off, so spare slots in the prefab don't show.
engine::Ref<engine::GameObject> RosterHalfParts::PrepareSlot(int index, bool build) const {
  engine::Ref<engine::Transform> slot = slotRoot ? slotRoot->Find(std::to_string(index)) : nullptr;
  if (!slot) {
    if (root) Log::ErrorFormat("roster panel '{0}': no slot {1}", root->name(), index);
    return nullptr;
  }
  engine::Ref<engine::GameObject> go = slot->gameObject();
  if (!build) {
    go->SetActive(false);
    return go;
  }
  go->SetActive(true);
  slot->SetParent(slotRoot, false);
  slot->SetLocalScale(engine::Vector3::one());
  return go;
}

void RosterHalfParts::SetSide(int side) const {
  // One marker is on at a time: side 1 shows A, and every other value, 0 included, shows B.
  if (markerA) markerA->SetEnabled(side == 1);
  if (markerB) markerB->SetEnabled(side != 1);
}

void RosterHalfParts::SetSideColour(int side) const {
  if (tint) tint->SetColor(side == 1 ? TeamRosterPalette::sideOne : TeamRosterPalette::sideTwo);
}

void RosterHalfParts::SetCount(int n) const {
  if (countLabel) countLabel->SetText(std::to_string(n));
}

void RosterHalfParts::Hide() const {
  if (root) UIHelper::SetShownByScale(root->transform(), false);
}

void ColourHeaders(const engine::Ref<engine::Image>& left, const engine::Ref<engine::Image>& right) {
  // Side 1 is drawn on the left. For local side 1 the left header gets the local team's colour;
  // for any other value, including 0 when no source is installed, the right one does.
  bool localOnLeft = TeamRosterPalette::LocalSide() == 1;
  if (left) left->SetColor(localOnLeft ? TeamRosterPalette::localTeam : TeamRosterPalette::otherTeam);
  if (right) right->SetColor(localOnLeft ? TeamRosterPalette::otherTeam : TeamRosterPalette::localTeam);
}

}  // namespace detail
}  // namespace kestrel::ui
