#pragma once
// Hands the package version file's address to whatever the start scene wires
// to its event (the package extraction flow).

#include <string>

#include "engine/Behaviour.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::app {

class PackageVersionPathRelay final : public engine::Behaviour {
 public:
  engine::UiEvent<const std::string&> event;
  /// Raises the event with the package version file of the update paths.
  void Raise();
};

}  // namespace kestrel::app
