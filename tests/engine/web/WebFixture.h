#pragma once
// A player on a manual clock beside a running update peer, and a frame loop
// that runs until a condition holds (a real-time guard stops a hung test).
#include <gtest/gtest.h>

#include <chrono>

#include "peers/UpdatePeer.h"
#include "support/FrameDriver.h"

namespace kestrel::testing {

class WebTest : public ::testing::Test, public FrameDriver {
 protected:
  WebTest() : FrameDriver({.frameSeconds = 0.1, .guardSeconds = 30, .pause = std::chrono::microseconds(200)}) {
    NewPlayer();
  }
  void SetUp() override { ASSERT_TRUE(peer.Start()); }
  // The player (and the requests it holds) goes before the peer it talks to.
  void TearDown() override { player.reset(); }

  peers::UpdatePeer peer;
};

}  // namespace kestrel::testing
