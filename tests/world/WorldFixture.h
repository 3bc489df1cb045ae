#pragma once
// A physics scene with battle settings from a temp resources folder: every
// query layer mask set to layer 0 (the layer of the fixture's shapes) unless
// a test writes other fields.
#include <string>

#include "engine/Resources.h"
#include "engine/physics/PhysicsFixture.h"
#include "support/TempDir.h"

namespace kestrel::world::testing {

using namespace kestrel::engine;
using namespace kestrel::engine::testing;

class WorldTest : public PhysicsTest {
 protected:
  WorldTest() : previousRoot_(Resources::Root()) {
    Resources::SetRoot(dir_.path());
    WriteSettings("");
  }
  ~WorldTest() override {
    Resources::UnloadAll();
    Resources::SetRoot(previousRoot_);
  }
  /// Writes the settings asset with the layer masks on layer 0 and `extra`
  /// fields ("\"Name\": value, ..."); `masks` adds fields to the layer masks.
  void WriteSettings(const std::string& extra, const std::string& masks = "") {
    Resources::UnloadAll();
    dir_.Write("settings/BattleSettings.asset",
               R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {)" + extra +
                   (extra.empty() ? "" : ", ") +
                   R"("PhysicsQuerySettings": {"SightBlockingLayers": 1, "GroundLayers": 1, "CharacterLayers": 1},
                   "LayerMasks": {"BodyCastLayers": 1, "RopeGroundLayers": 1)" + (masks.empty() ? "" : ", ") + masks + R"(}, "FloorLayers": 1,
                   "WindowSettings": {"ThrowLayers": 1, "JumpLayers": 1}}})");
  }

  kestrel::testing::TempDir dir_;
  std::filesystem::path previousRoot_;
};

}  // namespace kestrel::world::testing
