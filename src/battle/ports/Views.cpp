/*
 * Passes view commands to the one installed port, a raw pointer kept in a function-local static
 * and not owned here. The pointer is read afresh on every call, so a change of port takes effect
 * with the next command. Commands given while there is none are dropped, not queued for a later
 * port.
 */
#include "battle/ports/Views.h"

namespace kestrel::battle {

namespace {
ViewPort*& ViewSlot() {
  static ViewPort* port = nullptr;
  return port;
}
}  // namespace

void Views::Install(ViewPort* port) { ViewSlot() = port; }
// Can be null: unlike the commands, this hands out the bare pointer, and the caller has to check
// it.
ViewPort* Views::Installed() { return ViewSlot(); }

void Views::Open(int id, int layer, bool bringToFront, const std::any& data) {
  if (ViewPort* port = ViewSlot()) port->Open(id, layer, bringToFront, data);
}

void Views::Hide(int id) {
  if (ViewPort* port = ViewSlot()) port->Hide(id);
}

void Views::Close(int id) {
  if (ViewPort* port = ViewSlot()) port->Close(id);
}

void Views::CloseAll() {
  if (ViewPort* port = ViewSlot()) port->CloseAll();
}

void Views::Refresh(int id, bool ignoreMissing, const ViewArgs& data) {
  if (ViewPort* port = ViewSlot()) port->Refresh(id, ignoreMissing, data);
}

bool Views::IsVisible(int id) {
  ViewPort* port = ViewSlot();
  return port && port->IsVisible(id);
}

void Views::PreloadViews(int mode) {
  if (ViewPort* port = ViewSlot()) port->PreloadViews(mode);
}

void Views::OpenPrompt(PromptView kind, const std::any& record) {
  if (ViewPort* port = ViewSlot()) port->OpenPrompt(kind, record);
}

void Views::HidePrompt(PromptView kind) {
  if (ViewPort* port = ViewSlot()) port->HidePrompt(kind);
}

void Views::ClosePrompt(PromptView kind) {
  if (ViewPort* port = ViewSlot()) port->ClosePrompt(kind);
}

void Views::HidePrompts() {
  if (ViewPort* port = ViewSlot()) port->HidePrompts();
}

}  // namespace kestrel::battle
