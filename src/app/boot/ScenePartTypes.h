#pragma once
// The component and settings types of scenes and prefabs that the libraries
// leave to the program: registered by name with their serialized fields, so
// a file that carries one builds it. Main thread, at start-up.

namespace kestrel::app {

void RegisterScenePartTypes();

}  // namespace kestrel::app
