#pragma once

namespace kestrel {

/// Registers the rigid body sleeper and the split text list for scene files.
void RegisterEngineHelpers();

}  // namespace kestrel
