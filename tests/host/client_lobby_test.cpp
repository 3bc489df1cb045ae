// The client program signing in to a lobby server given on the command line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "host/Host.h"
#include "host/Stages.h"
#include "peers/LobbyPeer.h"
#include "support/TempDir.h"

namespace kestrel::host {
namespace {

TEST(ClientLobby, ARefusedSessionTextIsReportedAndTheRunStopsCleanly) {
  peers::LobbyPeer peer;
  peers::LobbyPeer::SignInScript script;
  script.sessionResult = 4;
  peer.EnableSignIn(script);
  const int port = peer.Start();
  testing::TempDir persistent;
  std::ostringstream out, err;
  Host host(out, err);
  AddClientStages(host);
  const int code = host.Run({"--data", (testing::SourceDir() / "data").string(), "--no-update", "--frames", "600",
                             "--lobby", "127.0.0.1:" + std::to_string(port), "--persistent",
                             persistent.path().string()});
  EXPECT_EQ(code, kExitFailure) << out.str() << err.str();
  EXPECT_NE(err.str().find("the lobby refused the session text (result 4)"), std::string::npos) << err.str();
  EXPECT_NE(out.str().find("lobby reached"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("stopped client"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("signed in"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("sample-player"), std::string::npos) << "the sign-in text is not shown";
  EXPECT_EQ(err.str().find("sample-player"), std::string::npos);
}

}  // namespace
}  // namespace kestrel::host
