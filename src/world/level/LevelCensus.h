#pragma once
// What a loaded level holds for the physics: its enabled colliders on active
// objects (solid and trigger), rigid bodies and character controllers. The
// host reports it for the battle's map scene; tests check a map against it.

#include <string>

#include "engine/Scene.h"

namespace kestrel::world {

struct LevelCensus {
  int colliders = 0;
  int triggers = 0;
  int bodies = 0;
  int controllers = 0;
  /// Surveillance cameras the running battle has filed among its world objects.
  int cameras = 0;
  /// Plate slots of the level (region volumes), and those whose plate stands.
  int plateSlots = 0;
  int platesUp = 0;
  /// Sets of baked lighting the level carries, and the lights they gave their bake results back to.
  int lightingSets = 0;
  int bakedLights = 0;
  /// Map areas that joined the main game's area list, and their names ("unnamed" for a name row without text).
  int mapAreas = 0;
  /// Renderers the visibility probe may hide (ray-culled).
  int culledRenderers = 0;
  std::string areaNames;
  /// The battle map's floor boundaries the sound emitters are placed against ("" for none).
  std::string floors;

  static LevelCensus Of(const engine::Scene& scene);
  /// The loaded scene of that name; an empty census when none is loaded.
  static LevelCensus OfScene(const std::string& name);
  /// "N colliders, T triggers, B bodies, C character controllers, V cameras, S plate slots (P with its plate up),
  /// L baked lighting set(s) (K light(s) baked), A map area(s) (names, ...), R ray-culled renderer(s); floors at H, ... m" (or "; no floors").
  std::string Describe() const;
};

}  // namespace kestrel::world
