#pragma once
// The battle's quality entity: one entity carrying the quality mode the
// entity systems read, made at battle start and destroyed at teardown.

#include "ecs/EntityId.h"

namespace kestrel::settings {

/// The component of the service's entity.
struct QualityModeValue {
  int mode = 0;
};

class QualityEntityService {
 public:
  /// Makes the entity (a second Begin replaces the first) and sets the quality
  /// mode: 1 for quality options 0 and 1 (the cheaper systems), 0 for 2 and 3.
  static void Begin();
  static void End();

  static int GetQualityMode();
  static ecs::EntityId GetEntity();
  /// The mode for a quality option; an option outside 0 to 3 counts as its nearest end.
  static int ModeFor(int qualityOption) { return qualityOption <= 1 ? 1 : 0; }
};

}  // namespace kestrel::settings
