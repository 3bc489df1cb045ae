/*
 * Passes packets between LobbyRpc objects in memory, with no socket: the bytes that Invoke returns
 * on one side go straight into Dispatch on the other. A request sent with a session reaches the
 * far side with a responder, the responder packs the answer, and the asking side recognises that
 * answer by its session number. The second test misuses sessions and message types and expects an
 * exception or a missing responder.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "net/lobby/LobbyRpc.h"
#include "net/lobby/lobby.gen.h"

namespace kestrel::net {
namespace {

const LobbyProtocolBase& Set() { return LobbyProtocolRegistry::Instance(); }

TEST(LobbyRpcTest, ARequestWithASessionIsAnsweredAndTheAnswerMatchesItsSession) {
  LobbyRpc client;
  LobbyRpcRequest& out = client.Attach(Set());
  Lobby143Request ask;
  ask.SetField0("hello");
  std::vector<uint8_t> packet = out.Invoke<LobbyProtocol<143>>(&ask, 7);
  EXPECT_EQ(client.SessionFactory(7), Set().Table().GetEntry(143).response.factory);

  LobbyRpc server(&Set());
  LobbyRpcInfo got = server.Dispatch(packet);
  EXPECT_EQ(got.kind, LobbyRpcInfo::Request);
  EXPECT_EQ(got.tag, 143);
  // The request's session is not shown here; it lives on in the responder and reappears as
  // back.session when the answer is dispatched.
  EXPECT_FALSE(got.session.has_value());
  ASSERT_TRUE(got.responder);
  Lobby143Response answer;
  answer.SetField0(99);
  std::vector<uint8_t> reply = got.responder(answer);
  Lobby101Response wrong;
  EXPECT_THROW(got.responder(wrong), TaggedFormatError);

  LobbyRpcInfo back = client.Dispatch(reply);
  EXPECT_EQ(back.kind, LobbyRpcInfo::Response);
  EXPECT_EQ(back.session, 7);
  // The answer's body follows its header: decoded with the session's factory it holds the value.
  ZeroPacker packer;
  std::vector<uint8_t> bytes = packer.Unpack(reply);
  LobbyPackageHeader header;
  const int offset = header.DecodeFrom(bytes, static_cast<int>(bytes.size()), 0);
  // An answer's header leaves field 0 unset, so the decoding factory is looked up by session 7
  // instead.
  EXPECT_FALSE(header.HasField0());
  auto decoded = (*client.SessionFactory(7))(bytes, static_cast<int>(bytes.size()) - offset, offset);
  EXPECT_EQ(static_cast<Lobby143Response*>(decoded.get())->GetField0(), 99);
}

TEST(LobbyRpcTest, MisusedSessionsAndTypesFail) {
  LobbyRpc rpc;
  LobbyRpcRequest& out = rpc.Attach(Set());
  Lobby143Request ask;
  // No answer is ever dispatched for session 5, so it stays open and the next Invoke with 5 is
  // refused.
  out.Invoke<LobbyProtocol<143>>(&ask, 5);
  EXPECT_THROW(out.Invoke<LobbyProtocol<143>>(&ask, 5), std::invalid_argument);
  Lobby146Request other;
  EXPECT_THROW(out.Invoke<LobbyProtocol<143>>(&other, 6), TaggedFormatError);

  // A response to a session this side never sent, and one without any session.
  LobbyRpc stranger;
  LobbyRpcRequest& theirs = stranger.Attach(Set());
  std::vector<uint8_t> request = theirs.Invoke<LobbyProtocol<143>>(&ask, 9);
  LobbyRpc answering(&Set());
  Lobby143Response answer;
  std::vector<uint8_t> reply = answering.Dispatch(request).responder(answer);
  // This answer names session 9, while rpc has only opened session 5.
  EXPECT_THROW(rpc.Dispatch(reply), TaggedFormatError);
  LobbyPackageHeader empty;
  ZeroPacker packer;
  EXPECT_THROW(rpc.Dispatch(packer.Pack(empty.EncodeToBytes())), TaggedFormatError);
  // A request without a session gets no responder.
  EXPECT_FALSE(answering.Dispatch(out.Invoke<LobbyProtocol<146>>(nullptr)).responder);
}

}  // namespace
}  // namespace kestrel::net
