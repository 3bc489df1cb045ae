// The client program signing in to a lobby server given on the command line.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "host/Host.h"
#include "host/Stages.h"
#include "net/lobby/TaggedMessage.h"
#include "peers/LobbyPeer.h"
#include "session/PlayerData.h"
#include "support/TempDir.h"

namespace kestrel::host {
namespace {

TEST(ClientLobby, ARefusedSessionTextIsReportedAndTheRunStopsCleanly) {
  peers::LobbyPeer peer;
  peers::LobbyPeer::SignInScript script;
  // The 4 set here is the number expected in the error text, so the code must come from the
  // server's answer.
  script.sessionResult = 4;
  peer.EnableSignIn(script);
  const int port = peer.Start();
  testing::TempDir persistent;
  std::ostringstream out, err;
  Host host(out, err);
  AddClientStages(host);
  const int code = host.Run({"--data", (testing::SourceDir() / "data").string(), "--no-update", "--seconds", "20",
                             "--lobby", "127.0.0.1:" + std::to_string(port), "--persistent",
                             persistent.path().string()});
  EXPECT_EQ(code, kExitFailure) << out.str() << err.str();
  EXPECT_NE(err.str().find("the lobby refused the session text (result 4)"), std::string::npos) << err.str();
  EXPECT_NE(out.str().find("lobby reached"), std::string::npos) << out.str();
  // The client stage is still shut down after a failed sign-in.
  EXPECT_NE(out.str().find("stopped client"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("signed in"), std::string::npos) << out.str();
  // Neither stream may contain the player's sign-in text, even when the session is refused.
  EXPECT_EQ(out.str().find("sample-player"), std::string::npos) << "the sign-in text is not shown";
  EXPECT_EQ(err.str().find("sample-player"), std::string::npos);
}

// A lobby server the client cannot sign in to: the run ends with exit 1 and says why.
struct SignInFailure {
  // Becomes the suffix of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  // A function and not a port, because the peer is created inside the test body; each case sets it
  // up and starts it there.
  std::function<int(peers::LobbyPeer&)> start;  // returns the port to give the client
  const char* error;
};

class ClientLobbyFailure : public ::testing::TestWithParam<SignInFailure> {};

TEST_P(ClientLobbyFailure, EndsTheRunWithExit1BeforeTheFirstSignIn) {
  peers::LobbyPeer peer;
  const int port = GetParam().start(peer);
  testing::TempDir persistent;
  std::ostringstream out, err;
  Host host(out, err);
  AddClientStages(host);
  // The 30 seconds are well beyond the sign-in's own 7, so the run ends by the failure and not by
  // running out of time.
  const int code = host.Run({"--data", (testing::SourceDir() / "data").string(), "--no-update", "--seconds", "30",
                             "--lobby", "127.0.0.1:" + std::to_string(port), "--persistent",
                             persistent.path().string()});
  EXPECT_EQ(code, kExitFailure) << out.str() << err.str();
  EXPECT_NE(err.str().find(GetParam().error), std::string::npos) << err.str();
  // Expected in every case, also when nothing listens on the port, so this line does not prove
  // that a server answered.
  EXPECT_NE(out.str().find("lobby reached"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("signed in"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("stopped cleanly"), std::string::npos) << out.str();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientLobbyFailure,
    ::testing::Values(
        SignInFailure{"RefusedReport",
                      [](peers::LobbyPeer& peer) {
                        peers::LobbyPeer::SignInScript script;
                        // The session text is left to the script's default; only the report that
                        // belongs to the sign-in is refused.
                        script.reportResult = 7;
                        peer.EnableSignIn(script);
                        return peer.Start();
                      },
                      "the lobby refused the sign-in report (result 7)"},
        SignInFailure{"NothingListening",
                      [](peers::LobbyPeer& peer) {
                        // Starting and stopping the peer yields a port number that was just in use
                        // and now has no listener.
                        const int port = peer.Start();
                        peer.Stop();
                        return port;
                      },
                      "the lobby sign-in did not finish within 7 s (no connection to the lobby server)"},
        SignInFailure{"SilentServer",
                      [](peers::LobbyPeer& peer) {
                        // The peer is running but does not answer, so the same 7 s limit ends the
                        // wait with a different reason in brackets.
                        peer.SetSilent(true);
                        return peer.Start();
                      },
                      "the lobby sign-in did not finish within 7 s (the lobby server did not answer)"}),
    [](const ::testing::TestParamInfo<SignInFailure>& info) { return std::string(info.param.name); });

// The lobby's greeting shows the player's name as the scripts' word filter
// masks it, with the sample word list.
struct GreetedName {
  const char* name;
  // The mask keeps the length of the bad word and leaves the rest alone: "badword" becomes 7
  // stars, and "x-foulword" keeps its "x-" before 8 stars.
  const char* line;
};

class ClientLobbyGreeting : public ::testing::TestWithParam<GreetedName> {};

TEST_P(ClientLobbyGreeting, ShowsThePlayersNameThroughTheWordFilter) {
  // The player data outlives an earlier run in this process; the greeting waits for this run's sign-in.
  session::PlayerData::GetInstance().SetFromRecord(0, nullptr);
  peers::LobbyPeer peer;
  peers::LobbyPeer::SignInScript script;
  // The server supplies the name at sign-in, so it must be in the script before the peer is
  // enabled and started.
  script.playerName = GetParam().name;
  peer.EnableSignIn(script);
  const int port = peer.Start();
  testing::TempDir persistent;
  std::ostringstream out, err;
  Host host(out, err);
  AddClientStages(host);
  const int code = host.Run({"--data", (testing::SourceDir() / "data").string(), "--no-update", "--seconds", "10",
                             "--no-match", "--verbose", "--lobby", "127.0.0.1:" + std::to_string(port), "--persistent",
                             persistent.path().string()});
  EXPECT_EQ(code, kExitOk) << out.str() << err.str();
  EXPECT_NE(err.str().find(GetParam().line), std::string::npos) << err.str();
}

// No name generator is given, so the cases are numbered; "x-foulword" would not be a valid test
// name because of its hyphen.
INSTANTIATE_TEST_SUITE_P(Names, ClientLobbyGreeting,
                         ::testing::Values(GreetedName{"Sample", "word filter passes the player's name 'Sample'"},
                                           GreetedName{"badword", "word filter masks the player's name as '*******'"},
                                           GreetedName{"x-foulword", "word filter masks the player's name as 'x-********'"}));

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa". An empty search text would give the text's length plus one.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ClientLobby, AServerThatEndsEverySessionIsReconnectedOncePerWindowAndEachAttemptIsLogged) {
  peers::LobbyPeer peer;
  peer.EnableSignIn({});
  // Every sign-in is followed at once by the server's end of the session.
  peer.SetResponder(110, [&peer](const peers::LobbyPeer::Request&) -> std::unique_ptr<net::TaggedMessage> {
    peer.EndSession(1);
    return nullptr;
  });
  const int port = peer.Start();
  testing::TempDir persistent;
  std::ostringstream out, err;
  Host host(out, err);
  AddClientStages(host);
  // The limit below uses the measured time, because a slow machine can take longer than the 15
  // seconds asked for.
  const auto start = std::chrono::steady_clock::now();
  const int code = host.Run({"--data", (testing::SourceDir() / "data").string(), "--no-update", "--seconds", "15",
                             "--verbose", "--lobby", "127.0.0.1:" + std::to_string(port), "--persistent",
                             persistent.path().string()});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Losing the session after a sign-in is not a failure of the run, unlike a first sign-in that
  // never succeeds.
  EXPECT_EQ(code, kExitOk) << out.str() << err.str();
  EXPECT_NE(out.str().find("lobby: signed in"), std::string::npos) << out.str();
  // Joined so that the attempts are counted whichever stream they were written to.
  const std::string all = out.str() + err.str();
  // For a run of exactly 15 s the upper limit is 1 + 15 / 5 = 4 attempts. At least one is
  // required, or the test would pass without any reconnect.
  const size_t attempts = Count(all, "Lobby session lost: reconnect attempt");
  EXPECT_GE(attempts, 1u) << all;
  // One attempt per 5-second window at most (the first comes at once).
  EXPECT_LE(static_cast<double>(attempts), 1 + seconds / 5.0) << all;
  // The first connection has no attempt line, hence the one extra. More accepted connections than
  // that would mean a reconnect that was not logged.
  EXPECT_LE(peer.AcceptCount(), static_cast<int>(attempts) + 1);
}

}  // namespace
}  // namespace kestrel::host
