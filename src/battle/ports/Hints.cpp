/*
 * Forwards each hint call to the one installed port and does nothing when there is none.
 */
#include "battle/ports/Hints.h"

#include <utility>

namespace kestrel::battle {

namespace {
HintPort*& HintSlot() {
  static HintPort* port = nullptr;
  return port;
}
}  // namespace

// Only the raw pointer is kept, so the port must outlive its installation; a second install
// replaces the first.
void Hints::Install(HintPort* port) { HintSlot() = port; }
HintPort* Hints::Installed() { return HintSlot(); }

bool Hints::Show(int hintId, float duration, bool forceNew, const std::vector<std::string>& args) {
  HintPort* port = HintSlot();
  // Without a port the && stops before the call, which gives false.
  return port && port->Show(hintId, duration, forceNew, args, nullptr);
}

bool Hints::ShowWithArgs(int hintId, const std::vector<std::string>& args, float duration, HintPort::Shown onShown) {
  HintPort* port = HintSlot();
  // The callback is handed on only when a port exists; otherwise it is dropped uncalled.
  return port && port->Show(hintId, duration, false, args, std::move(onShown));
}

void Hints::Hide(int hintId) {
  if (HintPort* port = HintSlot()) port->Hide(hintId);
}

void Hints::Clear(int type) {
  if (HintPort* port = HintSlot()) port->Clear(type);
}

void Hints::ClearScrollItems() {
  if (HintPort* port = HintSlot()) port->ClearScrollItems();
}

bool Hints::ShowScrollForSide(int hintId, const std::string& text, int teamId) {
  HintPort* port = HintSlot();
  return port && port->ShowScrollForSide(hintId, text, teamId);
}

}  // namespace kestrel::battle
