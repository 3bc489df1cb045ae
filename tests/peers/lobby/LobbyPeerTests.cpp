/*
 * Runs a LobbyPeer on a loopback port and talks to it over plain blocking sockets. Requests are
 * built with LobbyPeer::Frame and written as raw bytes, WaitForRequests holds the test until the
 * peer has recorded them, and answers are cut back into frames by ReadFrames. Responders, silence
 * and the connections to close are set before the first client connects, so they are in force when
 * its bytes arrive.
 */
#include <gtest/gtest.h>

#include <asio.hpp>

#include "net/lobby/LobbyFrameCutter.h"
#include "net/lobby/ZeroPacker.h"
#include "net/lobby/lobby.gen.h"
#include "peers/LobbyPeer.h"

namespace kestrel::peers {
namespace {

using asio::ip::tcp;

// Reads frames from a plain socket until count have arrived.
std::vector<std::vector<uint8_t>> ReadFrames(tcp::socket& s, size_t count) {
  // The cutter lives across reads, so a frame split between two reads is completed by the second.
  net::LobbyFrameCutter cutter;
  net::LockedQueue<net::PacketBufferPtr> q;
  std::vector<std::vector<uint8_t>> frames;
  while (frames.size() < count) {
    auto room = cutter.FreeSpace(4096);
    // Blocks until bytes come and throws once the connection is closed, so count must not be more
    // than the frames the peer will send. One read can bring several frames, and the result may
    // then hold more than count.
    const size_t n = s.read_some(asio::buffer(room.data(), room.size()));
    int bad = 0;
    EXPECT_TRUE(cutter.Commit(static_cast<int>(n), q, bad));
    net::PacketBufferPtr p;
    while (q.TryDequeue(p)) frames.emplace_back(p->Bytes().begin(), p->Bytes().end());
  }
  return frames;
}

TEST(LobbyPeerTest, DecodesCoalescedRequestsAndAnswersThemBySession) {
  LobbyPeer peer;
  peer.SetResponder(143, [](const LobbyPeer::Request& r) {
    auto answer = std::make_unique<net::Lobby143Response>();
    answer->SetField0(r.session + 1000);
    return answer;
  });
  const int port = peer.Start();
  asio::io_context io;
  tcp::socket client(io);
  client.connect(tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)));

  net::Lobby143Request ask;
  ask.SetField0("x");
  // A keep-alive, an answered request and a one-way push in one write.
  std::vector<uint8_t> bytes = LobbyPeer::Frame(101, 12, nullptr);
  for (auto part : {LobbyPeer::Frame(143, 14, &ask), LobbyPeer::Frame(146, 0, nullptr)}) {
    bytes.insert(bytes.end(), part.begin(), part.end());
  }
  asio::write(client, asio::buffer(bytes));
  // Must be an ASSERT, as the lines below index the first three requests.
  ASSERT_TRUE(peer.WaitForRequests(3));
  auto got = peer.Requests();
  EXPECT_EQ(got[0].tag, 101);
  EXPECT_EQ(got[0].body, nullptr);  // the keep-alive has no request type
  EXPECT_EQ(got[1].session, 14);
  ASSERT_NE(dynamic_cast<net::Lobby143Request*>(got[1].body.get()), nullptr);
  EXPECT_NE(dynamic_cast<net::Lobby146Request*>(got[2].body.get()), nullptr);

  // Three requests bring two answers: the push gets none, and the keep-alive is answered although
  // no responder was set for it.
  auto frames = ReadFrames(client, 2);
  net::ZeroPacker packer;
  std::vector<int64_t> sessions;
  for (auto& f : frames) {
    // Frames travel packed, so the header can be decoded only after unpacking. Its Field1 carries
    // the session of the request, which is how an answer is matched: 12, then 14.
    auto unpacked = packer.Unpack(f);
    net::LobbyRecord248 header;
    header.DecodeFrom(unpacked, static_cast<int>(unpacked.size()), 0);
    sessions.push_back(header.GetField1());
  }
  EXPECT_EQ(sessions, (std::vector<int64_t>{12, 14}));
  EXPECT_EQ(peer.DecodeErrorCount(), 0);
}

// A frame that cannot be decoded is counted but neither recorded as a request nor ends the
// connection, so the keep-alive behind it still arrives.
TEST(LobbyPeerTest, CountsFramesItCannotDecodeAndStaysSilentOnRequest) {
  LobbyPeer peer;
  peer.SetSilent(true);
  const int port = peer.Start();
  asio::io_context io;
  tcp::socket client(io);
  client.connect(tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)));
  std::vector<uint8_t> bytes = {0x00, 0x02, 0xFF, 0x05};  // a raw run with nothing behind it
  auto keepAlive = LobbyPeer::Frame(101, 12, nullptr);
  bytes.insert(bytes.end(), keepAlive.begin(), keepAlive.end());
  asio::write(client, asio::buffer(bytes));
  ASSERT_TRUE(peer.WaitForRequests(1));
  EXPECT_EQ(peer.DecodeErrorCount(), 1);
  // Silent: the keep-alive is not answered, so closing our side is the next thing the peer sees.
  client.shutdown(tcp::socket::shutdown_send);
  std::array<uint8_t, 16> rest{};
  asio::error_code ec;
  peer.CloseClient();
  // An answer sent earlier would be read here before the end of the stream, so 0 bytes with eof
  // proves that none was.
  EXPECT_EQ(client.read_some(asio::buffer(rest), ec), 0u);
  EXPECT_EQ(ec, asio::error::eof);
}

TEST(LobbyPeerTest, ClosesTheNextConnectionsOnArrivalUnreadAndServesTheOneAfter) {
  LobbyPeer peer;
  peer.SetResponder(143, [](const LobbyPeer::Request&) { return std::make_unique<net::Lobby143Response>(); });
  const int port = peer.Start();
  const tcp::endpoint at(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port));
  peer.CloseNextConnections(2);
  asio::io_context io;
  net::Lobby143Request ask;
  ask.SetField0("x");
  const std::vector<uint8_t> request = LobbyPeer::Frame(143, 7, &ask);
  for (int i = 0; i < 2; ++i) {
    // Written at once: a request sent before the peer's close is never read, let alone answered.
    tcp::socket failing(io);
    failing.connect(at);
    asio::error_code ec;
    // The peer may have closed already, so the write takes an error code instead of throwing. The
    // read below overwrites ec, and it is the read's outcome that is checked.
    asio::write(failing, asio::buffer(request), ec);
    std::array<uint8_t, 16> rest{};
    failing.read_some(asio::buffer(rest), ec);
    // Which of the two appears depends on timing: TCP commonly answers with a reset when a socket
    // is closed with unread data.
    EXPECT_TRUE(ec == asio::error::eof || ec == asio::error::connection_reset) << ec.message();
  }
  EXPECT_EQ(peer.ClosedOnArrival(), 2);
  tcp::socket served(io);
  served.connect(at);
  asio::write(served, asio::buffer(request));
  ASSERT_TRUE(peer.WaitForRequests(1));
  EXPECT_EQ(ReadFrames(served, 1).size(), 1u);
  EXPECT_EQ(peer.Requests().size(), 1u);
  // The closed connections are accepted too: 2 closed and 1 served make 3, while just one request
  // was recorded.
  EXPECT_EQ(peer.AcceptCount(), 3);
  EXPECT_EQ(peer.ClosedOnArrival(), 2);
}

}  // namespace
}  // namespace kestrel::peers
