// The latency overlay on a manual clock with a fixed echo responder: the
// placeholder and retries without an address, one ping a second after the
// last answer, the label's place.
#include <gtest/gtest.h>

#include "UiTestBase.h"
#include "engine/Ping.h"
#include "engine/Screen.h"
#include "ui/ServerPingLabel.h"

namespace kestrel::ui::testing {
namespace {

// Fixture with a fixed responder: the address "slow" never answers, and other addresses answer
// with 42. Both hooks are static and the address source refers to a local of the test, so the
// destructor clears them.
class ServerPingLabels : public UiTestBase {
 protected:
  ServerPingLabels() {
    engine::Ping::SetResponder([](const std::string& address) -> std::optional<int> {
      if (address == "slow") return std::nullopt;
      return 42;
    });
  }
  ~ServerPingLabels() override {
    engine::Ping::SetResponder(nullptr);
    ServerPingLabel::SetAddressSource(nullptr);
  }
  // Runs one GUI pass and returns the first label. It throws if the pass drew none, so a missing
  // label fails the test.
  const engine::GuiLabel& Draw() {
    engine::ImmediateGui::RunPass();
    return engine::ImmediateGui::Labels().at(0);
  }
};

TEST_F(ServerPingLabels, PingsTheServerASecondAfterEachAnswer) {
  std::string address;
  ServerPingLabel::SetAddressSource([&] { return address; });
  engine::Screen::SetResolution(750, 400);
  auto label = Child("Ping")->AddComponent<ServerPingLabel>();
  Frame(0.01);
  EXPECT_EQ(Draw().text, std::string(ServerPingLabel::kPrefix) + ServerPingLabel::kPlaceholder);
  EXPECT_EQ(Draw().rect.x, 75);
  EXPECT_EQ(Draw().colour, engine::Color::white());
  address = "server";
  // The first try found an empty address. Twelve frames of 0.1 s allow 1.2 s, enough for a retry
  // after one second; the bound stops the loop if none comes.
  for (int i = 0; i < 12 && !label->pinging(); ++i) Frame(0.1);
  ASSERT_TRUE(label->pinging()) << "retried after a second";
  Frame(0.05);
  Draw();
  EXPECT_EQ(label->text(), "42 ms");
  EXPECT_FALSE(label->pinging()) << "the answered ping is let go";
  Frame(0.5);
  EXPECT_FALSE(label->pinging());
  // With the 0.5 s above, these frames reach at most 1.3 s after the answer, so a ping within that
  // time passes.
  for (int i = 0; i < 8 && !label->pinging(); ++i) Frame(0.1);
  EXPECT_TRUE(label->pinging()) << "the next ping about a second after the answer";
  // A ping to "server" is already under way, so the next frame and draw still take its answer.
  // Only the ping started after the 1.1 s pause goes to "slow", and five seconds later the old
  // text must remain.
  address = "slow";
  Frame(0.05);
  Draw();
  Frame(1.1);
  Frame(0.01);
  Frame(5);
  Draw();
  EXPECT_EQ(label->text(), "42 ms") << "a ping that never answers keeps the old text";
}

}  // namespace
}  // namespace kestrel::ui::testing
