/*
 * Runs the `_vantelsdk_lsocket` module over real sockets on the loopback address and on paths in
 * the test's data folder. The sockets do not block, so the scripts wait with select before they
 * accept, read or check a connection. Most tests run whole exchanges in a Lua chunk and compare
 * the returned values. The module reports trouble in two ways, and the tests keep them apart:
 * failures while running come back as nil and a text, while wrong arguments mostly raise a Lua
 * error.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

#include "SdkFixture.h"
#include "platform/sdk/modules/SocketModule.h"

namespace kestrel::platform::sdk::testing {
namespace {

class SocketTest : public SdkTest {
 protected:
  SocketTest() {
    AttachScripts();
    // The waits give up after 5 seconds, so a lost packet fails the test and does not hang it.
    // These are globals because each Run is a chunk of its own and locals would be gone by the
    // next one.
    Run("S = _vantelsdk_lsocket\n"
        "function wait_read(s) local r = S.select({s}, 5) assert(r and r[1] == s, 'not readable') end\n"
        "function wait_write(s) local _, w = S.select(nil, {s}, 5) assert(w and w[1] == s, 'not writable') end");
  }
  // Returns an empty text when the chunk raises nothing. A search for the expected message then
  // finds nothing, so a missing error fails the test too.
  std::string ErrorOf(const std::string& chunk) {
    try {
      Run(chunk);
    } catch (const script::LuaError& e) {
      return e.what();
    }
    return {};
  }
};

TEST_F(SocketTest, TcpOnLoopbackFromConnectToClose) {
  // Port 0 lets the system choose a free port, which is then read back through info, so runs side
  // by side do not collide. The three outcomes of recv are all covered: a text for data, false for
  // nothing yet and nil once the peer has closed.
  auto r = Run("server = S.bind(0)\n"  // only a port: any address, listening
               "local i = server:info()\n"
               "port = server:info('socket').port\n"
               "client = S.connect('TCP', '127.0.0.1', port)\n"
               "wait_write(client)\n"
               "assert(client:status() == true)\n"
               "wait_read(server)\n"
               "peer, addr, pport = server:accept()\n"
               "assert(server:accept() == false)\n"
               "assert(client:recv() == false)\n"
               "assert(client:send('hello') == 5)\n"
               "wait_read(peer)\n"
               "local got = peer:recv()\n"
               "peer:close()\n"
               "wait_read(client)\n"
               "local gone = client:recv()\n"
               "return i.listening, i.family, i.type, got, gone, addr, pport == client:info('socket').port,"
               " peer:info().listening, client:info('peer').addr, tostring(client):match('^vantelsdk_socket: ') ~= nil");
  EXPECT_EQ(r, (script::LuaArgs{true, "inet", "tcp", "hello", nullptr, "127.0.0.1", true, false, "127.0.0.1", true}));
  // Nothing listening: a socket at once, the refusal through status.
  auto refused = Run("local s = S.connect('127.0.0.1', port)\n"
                     "server:close()\n"
                     "local s2 = S.connect('127.0.0.1', port)\n"
                     "wait_write(s2)\n"
                     "return s ~= nil, s2:status()");
  EXPECT_EQ(refused[0], script::LuaValue(true));
  // The connect itself gave a socket; the refusal is known only after the socket turns writable,
  // and status then returns nil with the system's text.
  EXPECT_EQ(refused[1], script::LuaValue());
  EXPECT_EQ(refused[2], script::LuaValue("Connection refused"));
  // A closed peer never raises SIGPIPE: the send reports the broken pipe.
  auto broken = Run("local srv = S.bind('127.0.0.1', 0)\n"
                    "local c = S.connect('127.0.0.1', srv:info('socket').port)\n"
                    "wait_read(srv)\n"
                    "local p = srv:accept()\n"
                    "p:close()\n"
                    "local last\n"
                    "for i = 1, 50 do last = {c:send(string.rep('x', 65536))} if last[1] == nil then break end end\n"
                    "return last[1], last[2]");
  // The first sends after the peer closes may still succeed, because the refusal has to travel
  // back. Hence up to 50 rounds of 65536 bytes until one returns nil.
  EXPECT_EQ(broken[0], script::LuaValue());
}

TEST_F(SocketTest, UdpBothWaysAndUnixPaths) {
  auto r = Run("local srv = S.bind('udp', '127.0.0.1', 0)\n"
               "local p = srv:info('socket').port\n"
               "local c = S.connect('udp', '127.0.0.1', p)\n"
               "assert(c:send('ping') == 4)\n"
               "wait_read(srv)\n"
               "local data, from, fport = srv:recvfrom()\n"
               "assert(srv:sendto('pong', from, fport) == 4)\n"
               "wait_read(c)\n"
               "return data, from, c:recv(), srv:info().listening, srv:info().type");
  // The server answers to the address and port that recvfrom reported, which shows that the two
  // values can go straight into sendto.
  EXPECT_EQ(r, (script::LuaArgs{"ping", "127.0.0.1", "pong", true, "udp"}));
  std::string dir = data_.path().string() + "/";
  // The padding below is computed with unsigned numbers: a folder path longer than 108 would wrap
  // around and ask for an enormous string.
  ASSERT_LT(dir.size(), 100u);
  // The two paths are padded to exactly 108 and 109 bytes, so the first is the longest accepted
  // and the second is one byte too long.
  std::string p108 = dir + std::string(108 - dir.size(), 'u');
  std::string p109 = dir + std::string(109 - dir.size(), 'v');
  auto unix = Run("local srv = S.bind('" + p108 + "')\n"
                  "local c = S.connect('" + p108 + "')\n"
                  "wait_read(srv)\n"
                  "local peer, a, b = srv:accept()\n"
                  "c:send('local')\n"
                  "wait_read(peer)\n"
                  "local long, text = S.bind('" + p109 + "')\n"
                  "return peer:recv(), a, b, srv:info().family, srv:info('socket').addr == '" + p108 + "', long, text,"
                  " S.connect('mcast', '" + p108 + "')");
  EXPECT_EQ(unix[0], script::LuaValue("local"));
  // A client that bound no path of its own has no address, so accept gives nil here where TCP gave
  // an IP address.
  EXPECT_EQ(unix[1], script::LuaValue());
  EXPECT_EQ(unix[3], script::LuaValue("unix"));
  EXPECT_EQ(unix[4], script::LuaValue(true));
  EXPECT_EQ(unix[5], script::LuaValue());
  EXPECT_EQ(unix[6], script::LuaValue("unix domain path too long"));
}

TEST_F(SocketTest, SelectListsTimeoutsAndHighDescriptors) {
  // Only a write list: the shared empty table first, which ignores writes.
  auto w = Run("local srv = S.bind('udp', '127.0.0.1', 0)\n"
               "local r, w = S.select(nil, {srv}, 1)\n"
               "r.x = 1\n"
               "return next(r) == nil, #w, getmetatable(r)");
  // next finds nothing although r.x was set just before, so the write was dropped and cannot leak
  // into the next caller's result. The false from getmetatable hides the table that does this.
  EXPECT_EQ(w, (script::LuaArgs{true, int64_t{1}, false}));
  auto t0 = std::chrono::steady_clock::now();
  // 0.9 becomes 0, so select polls once and returns false. The limit of 500 ms leaves room for a
  // slow machine but would expose a real wait of 900 ms.
  EXPECT_EQ(Run("return S.select({S.bind('udp', '127.0.0.1', 0)}, 0.9)")[0], script::LuaValue(false));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));  // the fraction is dropped
  // With no sockets and no timeout the call would wait forever, so it returns nil and a text. The
  // two calls below have arguments of the wrong kind or number and raise instead.
  EXPECT_EQ(Run("return S.select({})"), (script::LuaArgs{nullptr, "no open sockets to check and no timeout set"}));
  EXPECT_NE(ErrorOf("S.select({1}, 0)").find("tables can only contain sockets"), std::string::npos);
  EXPECT_NE(ErrorOf("S.select({}, {}, 0, 1)").find("bad argument to 'select' (invalid option)"), std::string::npos);

  // Descriptors of 1024 and above are checked too.
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur < 1200) {
    // The soft limit may be raised only up to the hard one, so where that is below 1200 the test
    // is skipped and not failed.
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 1200);
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  if (limit.rlim_cur < 1200) GTEST_SKIP() << "cannot open descriptors past 1024 here";
  std::vector<int> filler;
  // The system hands out the lowest free number, so opening files until 1100 is reached forces the
  // sockets below to get numbers past 1024.
  for (int fd = 0; fd < 1100 && fd >= 0;) {
    fd = open("/dev/null", O_RDONLY);
    if (fd >= 0) filler.push_back(fd);
  }
  auto high = Run("local srv = S.bind('udp', '127.0.0.1', 0)\n"
                  "local c = S.connect('udp', '127.0.0.1', srv:info('socket').port)\n"
                  "c:send('x')\n"
                  "local r = S.select({c, srv}, 5)\n"
                  "local fd = srv:getfd()\n"
                  "srv:close() c:close()\n"
                  "return fd >= 1024, #r, r[1] == srv");
  for (int fd : filler) close(fd);
  // Only srv has something to read, so c, which is also in the list, must be missing from the
  // result.
  EXPECT_EQ(high, (script::LuaArgs{true, int64_t{1}, true}));
}

TEST_F(SocketTest, DetachCloseResolveAndArgumentErrors) {
  auto r = Run("local s = S.bind('udp', '127.0.0.1', 0)\n"
               "fd = s:getfd()\n"
               "local ok = s:setfd(-1)\n"
               "local bad, text = s:setfd(3)\n"
               "return ok, s:close(), s:close(), bad, text, s:getfd()");
  // setfd takes only -1, which gives the descriptor up; 3 is refused with nil and a text. Closing
  // afterwards is true both times, since there is nothing left to close.
  EXPECT_EQ(r, (script::LuaArgs{true, true, true, nullptr, "bad argument #1 to 'setfd' (invalid fd)", int64_t{-1}}));
  int fd = static_cast<int>(Run("return fd")[0].AsInteger());
  // The descriptor number was saved in a global before the detach. It now belongs to the test,
  // which has to close it itself.
  EXPECT_NE(fcntl(fd, F_GETFD), -1);  // detached, not closed
  close(fd);
  EXPECT_EQ(Run("local list = S.resolve('127.0.0.1') return #list, list[1].family, list[1].addr"),
            (script::LuaArgs{int64_t{1}, "inet", "127.0.0.1"}));
  EXPECT_EQ(Run("return S.resolve('::1')[1].family")[0], script::LuaValue("inet6"));
  EXPECT_EQ(Run("return S.getinterfaces(), S._VERSION, S.INADDR_ANY, S.IN6ADDR_ANY"),
            (script::LuaArgs{nullptr, "1.4.1", "0.0.0.0", "::0"}));
  EXPECT_NE(ErrorOf("S.connect('127.0.0.1')").find("number expected, got no value."), std::string::npos);
  EXPECT_NE(ErrorOf("S.bind('udp', '127.0.0.1')").find("number expected, got no value"), std::string::npos);
  // 4294967296 is 2 to the power of 32, which would become 0 if it were cut to 32 bits, so the
  // size has to be checked before it is converted.
  EXPECT_NE(ErrorOf("S.bind('udp', '127.0.0.1', 0):recv(4294967296)").find("bad argument #1 to 'recv' (invalid number)"),
            std::string::npos);
  // The dot in place of a colon passes the table as self, so the method must check the type before
  // it treats the value as a socket.
  EXPECT_NE(ErrorOf("S.bind('udp', '127.0.0.1', 0).recv({})").find("vantelsdk_socket expected"), std::string::npos);
  struct Case {
    const char* host;
    bool numeric;
  };
  // The cases include an IPv6 address with an IPv4 tail and, as the last one, a text that has both
  // a colon and dots without being an address, so looking for those characters alone would not be
  // enough.
  for (const Case& c : {Case{"10.0.0.1", true}, Case{"::1", true}, Case{"fe80::1", true}, Case{"::ffff:1.2.3.4", true},
                        Case{"localhost", false}, Case{"a.example", false}, Case{"1:2.3.x", false}}) {
    EXPECT_EQ(lsocket::IsNumericHost(c.host), c.numeric) << c.host;
  }
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
