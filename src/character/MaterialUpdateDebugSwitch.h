#pragma once
// Testers' switch of the characters' staggered material updates: while it is
// set, the registered renderers stop updating their materials.

namespace kestrel::character {

struct MaterialUpdateDebugSwitch {
  static inline bool Enabled = false;
};

}  // namespace kestrel::character
