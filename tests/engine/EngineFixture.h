/*
 * Gives engine tests a player that advances by hand in frames of 0.25 seconds, and a component
 * that writes the hooks it receives to one shared log. The player is created in the fixture's
 * constructor, so it exists before a derived fixture's members and SetUp.
 */
#pragma once
// A player on a manual clock, and a behaviour that records its hooks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "support/FrameDriver.h"

namespace kestrel::engine::testing {

class EngineTest : public ::testing::Test, public ::kestrel::testing::FrameDriver {
 protected:
  EngineTest() : FrameDriver({.frameSeconds = 0.25}) { NewPlayer(); }
};

/// Shared event log: "<name>.<Hook>" entries in call order.
inline std::vector<std::string>& Events() {
  // Lives as long as the process, so entries carry over from test to test until one clears them.
  static std::vector<std::string> events;
  return events;
}

class Recorder : public Behaviour {
 public:
  // Read when a hook runs: whatever fires before a test changes it is logged under "r".
  std::string label = "r";

 protected:
  void Awake() override { Events().push_back(label + ".Awake"); }
  void OnEnable() override { Events().push_back(label + ".OnEnable"); }
  void Start() override { Events().push_back(label + ".Start"); }
  void Update() override { Events().push_back(label + ".Update"); }
  void LateUpdate() override { Events().push_back(label + ".LateUpdate"); }
  void FixedUpdate() override { Events().push_back(label + ".FixedUpdate"); }
  void OnDisable() override { Events().push_back(label + ".OnDisable"); }
  void OnDestroy() override { Events().push_back(label + ".OnDestroy"); }
  void OnApplicationPause(bool p) override { Events().push_back(label + (p ? ".Pause" : ".Resume")); }
};

}  // namespace kestrel::engine::testing
