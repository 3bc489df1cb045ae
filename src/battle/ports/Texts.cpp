/*
 * Looks texts up through one installed port that is not owned here, with an empty string as the
 * answer while there is none.
 */
#include "battle/ports/Texts.h"

#include <stdexcept>

namespace kestrel::battle {

namespace {
TextPort*& TextSlot() {
  static TextPort* port = nullptr;
  return port;
}
}  // namespace

void Texts::Install(TextPort* port) { TextSlot() = port; }

std::string Texts::Get(int id) {
  TextPort* port = TextSlot();
  return port ? port->Get(id) : std::string();
}

std::string Texts::GetFormatted(int id, const std::vector<std::string>& args) {
  TextPort* port = TextSlot();
  return port ? port->GetFormatted(id, args) : std::string();
}

std::string Texts::GetChecked(int id) {
  // Tested before the port is looked at, so -1 throws even with no port installed.
  if (id < 0) throw std::invalid_argument("text id must not be negative: " + std::to_string(id));
  return Get(id);
}

}  // namespace kestrel::battle
