/*
 * Runs the registered drawers and records the labels and buttons they ask for, until the next pass
 * clears both lists. A click is held as one pending text, which Button compares with its own text
 * as it is drawn.
 */
#include "engine/ImmediateGui.h"

#include <algorithm>

namespace kestrel::engine {

namespace {
std::vector<IGuiDrawer*>& Drawers() {
  static std::vector<IGuiDrawer*> drawers;
  return drawers;
}
std::vector<GuiLabel>& Recorded() {
  static std::vector<GuiLabel> labels;
  return labels;
}
std::vector<GuiLabel>& RecordedButtons() {
  static std::vector<GuiLabel> buttons;
  return buttons;
}
std::string& PendingClick() {
  static std::string text;
  return text;
}
}  // namespace

void ImmediateGui::Register(IGuiDrawer* drawer) {
  if (drawer && std::find(Drawers().begin(), Drawers().end(), drawer) == Drawers().end()) Drawers().push_back(drawer);
}

void ImmediateGui::Unregister(IGuiDrawer* drawer) { std::erase(Drawers(), drawer); }

void ImmediateGui::RunPass() {
  Recorded().clear();
  RecordedButtons().clear();
  // A drawer may leave the pass while it draws.
  const std::vector<IGuiDrawer*> drawers = Drawers();
  for (IGuiDrawer* d : drawers) {
    // The live list is asked again, so a drawer unregistered earlier in this pass is not called.
    if (std::find(Drawers().begin(), Drawers().end(), d) != Drawers().end()) d->OnGUI();
  }
}

void ImmediateGui::Label(const Rect& rect, const std::string& text, const GUIStyle& style) {
  Recorded().push_back({rect, text, style.normal.textColor, style.fontSize});
}

const std::vector<GuiLabel>& ImmediateGui::Labels() { return Recorded(); }

bool ImmediateGui::Button(const Rect& rect, const std::string& text) {
  RecordedButtons().push_back({rect, text, Color::white(), 0});
  // An empty pending text means no click, so a button without text never answers true.
  if (PendingClick().empty() || PendingClick() != text) return false;
  // Used up by the first match: of two buttons with the same text, the one drawn first gets the
  // click.
  PendingClick().clear();
  return true;
}

const std::vector<GuiLabel>& ImmediateGui::Buttons() { return RecordedButtons(); }

// One slot: a second click replaces an unanswered one, and RunPass leaves it pending.
void ImmediateGui::Click(std::string text) { PendingClick() = std::move(text); }

size_t ImmediateGui::DrawerCount() { return Drawers().size(); }

}  // namespace kestrel::engine
