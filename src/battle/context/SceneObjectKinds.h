#pragma once
// The battle's per-kind tables of scene objects; a battle's teardown empties
// every table. No scene object of the game files itself here.

namespace kestrel::battle {

class SceneObjectKinds {
 public:
  static void ClearAll();
};

}  // namespace kestrel::battle
