#pragma once
// Game classes the scripts reach beyond the application's own: the spawned
// item list, the name-to-object registry and the voice scripts' functions over
// the room's voice members. Register (called at start-up) opens them in every
// script environment made afterwards.

namespace kestrel::app {

class GameScriptApi {
 public:
  static void Register();
};

}  // namespace kestrel::app
