// Test, fuzz and benchmark binaries that link the game see the interface as
// the program does after start-up: the game's ports filled by the interface.
// (The program installs them in app::Wiring; these binaries have no boot.)

#include "ui/GamePorts.h"

namespace {
const bool installed = (kestrel::ui::GamePorts::Install(), true);
}  // namespace
