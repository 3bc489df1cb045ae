#include "platform/sdk/modules/SocketModule.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <map>
#include <vector>

#include <lua.hpp>

namespace kestrel::platform::sdk::lsocket {

namespace {

constexpr const char* kMeta = "vantelsdk_socket";
constexpr const char* kEmptyTable = "lsocket_empty_table";
constexpr size_t kDefaultRecv = 8192;

struct Socket {
  int fd = -1;
  int family = AF_INET;
  int type = SOCK_STREAM;
  bool mcast = false;
  int protocol = 0;
  bool listening = false;
};

struct Address {
  sockaddr_storage storage{};
  socklen_t length = 0;
  int family = AF_UNSPEC;
  int protocol = 0;
};

int Fail(lua_State* L, const char* text) {
  lua_pushnil(L);
  lua_pushstring(L, text);
  return 2;
}

int FailErrno(lua_State* L, int err) { return Fail(L, std::strerror(err)); }

bool WouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

// A send or receive that failed: false when it would block, else the error.
// Reads errno, so call it straight after the failing call.
int FailedTransfer(lua_State* L) {
  const int err = errno;
  if (WouldBlock(err)) {
    lua_pushboolean(L, 0);
    return 1;
  }
  return FailErrno(L, err);
}

bool IsUnixPath(std::string_view host) { return host.find('/') != std::string_view::npos || (!host.empty() && host[0] == '@'); }

// A unix path, or the resolver's first inet or inet6 answer. Nothing and the
// text on failure.
bool Resolve(std::string_view host, int port, int type, Address& out, std::string& error) {
  if (IsUnixPath(host)) {
    if (host.size() >= 109) {
      error = "unix domain path too long";
      return false;
    }
    auto* un = reinterpret_cast<sockaddr_un*>(&out.storage);
    un->sun_family = AF_UNIX;
    if (host.size() > sizeof un->sun_path) {
      error = "unix domain path too long";
      return false;
    }
    std::memcpy(un->sun_path, host.data(), host.size());
    if (host[0] == '@') un->sun_path[0] = '\0';  // the abstract namespace
    out.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + host.size());
    out.family = AF_UNIX;
    out.protocol = 0;
    return true;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = type;
  hints.ai_protocol = type == SOCK_STREAM ? IPPROTO_TCP : IPPROTO_UDP;
  if (IsNumericHost(host)) hints.ai_flags = AI_NUMERICHOST;
  std::string name(host);
  std::string service = std::to_string(port);
  addrinfo* list = nullptr;
  int rc = getaddrinfo(name.c_str(), service.c_str(), &hints, &list);
  if (rc != 0) {
    error = gai_strerror(rc);
    return false;
  }
  addrinfo* first = list;
  if (!first || (first->ai_family != AF_INET && first->ai_family != AF_INET6) ||
      first->ai_addrlen > sizeof out.storage) {
    freeaddrinfo(list);
    error = "unknown address family";
    return false;
  }
  std::memcpy(&out.storage, first->ai_addr, first->ai_addrlen);
  out.length = first->ai_addrlen;
  out.family = first->ai_family;
  out.protocol = first->ai_protocol;
  freeaddrinfo(list);
  return true;
}

// Reuse, non-blocking; Linux has no per-socket broken-pipe switch, so sends pass MSG_NOSIGNAL.
void Prepare(int fd) {
  if (fd < 0) return;
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  fcntl(fd, F_SETFL, O_NONBLOCK);
}

Socket* Check(lua_State* L, int index) { return static_cast<Socket*>(luaL_checkudata(L, index, kMeta)); }

Socket* Push(lua_State* L, const Socket& s) {
  auto* obj = static_cast<Socket*>(lua_newuserdata(L, sizeof(Socket)));
  *obj = s;
  luaL_setmetatable(L, kMeta);
  return obj;
}

/// An address's text and port (port -1 for unix addresses); false for another family.
bool AddressText(const sockaddr_storage& a, socklen_t length, std::string& text, int& port) {
  char buf[INET6_ADDRSTRLEN] = {};
  if (a.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&a);
    inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf);
    text = buf;
    port = ntohs(in->sin_port);
    return true;
  }
  if (a.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&a);
    inet_ntop(AF_INET6, &in6->sin6_addr, buf, sizeof buf);
    text = buf;
    port = ntohs(in6->sin6_port);
    return true;
  }
  if (a.ss_family == AF_UNIX) {
    const auto* un = reinterpret_cast<const sockaddr_un*>(&a);
    size_t n = length > offsetof(sockaddr_un, sun_path) ? length - offsetof(sockaddr_un, sun_path) : 0;
    n = std::min(n, sizeof un->sun_path);
    text.assign(un->sun_path, n);
    if (!text.empty() && text[0] == '\0') text[0] = '@';
    while (!text.empty() && text.back() == '\0') text.pop_back();
    port = -1;
    return true;
  }
  return false;
}

const char* FamilyName(int family) {
  switch (family) {
    case AF_UNIX:
      return "unix";
    case AF_INET6:
      return "inet6";
    case AF_INET:
      return "inet";
    default:
      return nullptr;
  }
}

// [type,] first: the type word when it is one, and the next argument index.
int ReadType(lua_State* L, int& type, bool& mcast) {
  type = SOCK_STREAM;
  mcast = false;
  if (lua_type(L, 1) != LUA_TSTRING) return 1;
  std::string word = lua_tostring(L, 1);
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (word == "tcp") return 2;
  if (word == "udp") {
    type = SOCK_DGRAM;
    return 2;
  }
  if (word == "mcast") {
    type = SOCK_DGRAM;
    mcast = true;
    return 2;
  }
  return 1;  // a host
}

int Connect(lua_State* L) {
  int type;
  bool mcast;
  int at = ReadType(L, type, mcast);
  std::string host = luaL_checkstring(L, at);
  bool unixPath = IsUnixPath(host);
  int port = 0;
  if (!unixPath) {
    if (lua_isnoneornil(L, at + 1)) return luaL_argerror(L, 2, "number expected, got no value.");
    port = static_cast<int>(luaL_checkinteger(L, at + 1));
  }
  int ttl = static_cast<int>(luaL_optinteger(L, at + 2, 1));
  Address address;
  std::string error;
  if (!Resolve(host, port, type, address, error)) return Fail(L, error.c_str());
  if (mcast && address.family == AF_UNIX) return Fail(L, "multicast not available for unix domain sockets.");
  Socket s;
  s.fd = socket(address.family, type, address.protocol);
  s.family = address.family;
  s.type = type;
  s.mcast = mcast;
  s.protocol = address.protocol;
  Prepare(s.fd);
  if (mcast && s.fd >= 0) {
    int one = 1;
    setsockopt(s.fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    if (address.family == AF_INET) {
      unsigned char t = static_cast<unsigned char>(ttl);
      setsockopt(s.fd, IPPROTO_IP, IP_MULTICAST_TTL, &t, sizeof t);
    } else {
      setsockopt(s.fd, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, &ttl, sizeof ttl);
    }
  }
  if (connect(s.fd, reinterpret_cast<sockaddr*>(&address.storage), address.length) != 0 && errno != EINPROGRESS) {
    int err = errno;
    if (s.fd >= 0) close(s.fd);
    return FailErrno(L, err);
  }
  Push(L, s);
  return 1;
}

int Bind(lua_State* L) {
  int type;
  bool mcast;
  int at = ReadType(L, type, mcast);
  std::string host = "0.0.0.0";
  if (lua_type(L, at) == LUA_TSTRING) host = lua_tostring(L, at++);
  bool unixPath = IsUnixPath(host);
  int port = 0;
  if (!unixPath) {
    if (lua_isnoneornil(L, at)) return luaL_argerror(L, at, "number expected, got no value");
    port = static_cast<int>(luaL_checkinteger(L, at));
    ++at;
  } else if (lua_type(L, at) == LUA_TNUMBER) {
    ++at;  // a port beside a path means nothing
  }
  int backlog = static_cast<int>(luaL_optinteger(L, at, 5));
  Address address;
  std::string error;
  if (!Resolve(host, port, type, address, error)) return Fail(L, error.c_str());
  if (mcast && address.family == AF_UNIX) return Fail(L, "multicast not available for unix domain sockets.");
  Socket s;
  s.fd = socket(address.family, type, address.protocol);
  s.family = address.family;
  s.type = type;
  s.mcast = mcast;
  s.protocol = address.protocol;
  s.listening = true;
  Prepare(s.fd);
  if (mcast && s.fd >= 0) {
    if (address.family == AF_INET) {
      int one = 1;
      setsockopt(s.fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    } else {
      ipv6_mreq group{};
      group.ipv6mr_multiaddr = reinterpret_cast<sockaddr_in6*>(&address.storage)->sin6_addr;
      group.ipv6mr_interface = 0;
      setsockopt(s.fd, IPPROTO_IPV6, IPV6_JOIN_GROUP, &group, sizeof group);
    }
  }
  if (bind(s.fd, reinterpret_cast<sockaddr*>(&address.storage), address.length) != 0 ||
      (type == SOCK_STREAM && listen(s.fd, backlog) != 0)) {
    int err = errno;
    if (s.fd >= 0) close(s.fd);
    return FailErrno(L, err);
  }
  Push(L, s);
  return 1;
}

// The open sockets of a list (index 1 up to the first nil); script errors for non-sockets.
void ReadList(lua_State* L, int index, std::vector<std::pair<int, int>>& out) {
  for (lua_Integer i = 1;; ++i) {
    lua_rawgeti(L, index, i);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      return;
    }
    auto* s = static_cast<Socket*>(luaL_testudata(L, -1, kMeta));
    lua_pop(L, 1);
    if (!s) luaL_error(L, "bad argument to 'select' (tables can only contain sockets)");
    if (s->fd >= 0) out.emplace_back(s->fd, static_cast<int>(i));
  }
}

// Ready sockets of a list in ascending descriptor order, the first socket per descriptor.
void PushReady(lua_State* L, int listIndex, const std::vector<std::pair<int, int>>& entries, const std::vector<int>& ready) {
  std::map<int, int> firstOf;
  for (const auto& [fd, slot] : entries) firstOf.emplace(fd, slot);
  lua_createtable(L, static_cast<int>(ready.size()), 0);
  lua_Integer n = 0;
  for (int fd : ready) {
    auto it = firstOf.find(fd);
    if (it == firstOf.end()) luaL_error(L, "unexpected file descriptor returned from select");
    lua_rawgeti(L, listIndex, it->second);
    lua_rawseti(L, -2, ++n);
  }
}

int Select(lua_State* L) {
  int top = lua_gettop(L);
  int readIndex = lua_istable(L, 1) ? 1 : 0;
  int writeIndex = lua_istable(L, 2) ? 2 : 0;
  int at = writeIndex ? 3 : readIndex ? 2 : 1;  // the timeout follows the last list
  int timeoutMs = -1;
  if (!lua_isnoneornil(L, at)) {
    lua_Number seconds = luaL_checknumber(L, at);
    if (seconds < 0) seconds = 0;
    double whole = static_cast<double>(static_cast<long long>(seconds));  // the fraction is dropped
    timeoutMs = whole * 1000.0 > INT_MAX ? INT_MAX : static_cast<int>(whole * 1000.0);
  }
  if (top > at) return luaL_error(L, "bad argument to 'select' (invalid option)");
  std::vector<std::pair<int, int>> reads, writes;
  if (readIndex) ReadList(L, readIndex, reads);
  if (writeIndex) ReadList(L, writeIndex, writes);
  if (reads.empty() && writes.empty() && timeoutMs < 0) return Fail(L, "no open sockets to check and no timeout set");
  std::map<int, short> wanted;
  for (const auto& e : reads) wanted[e.first] |= POLLIN;
  for (const auto& e : writes) wanted[e.first] |= POLLOUT;
  std::vector<pollfd> fds;
  for (const auto& [fd, events] : wanted) fds.push_back({fd, events, 0});
  int rc;
  do {
    rc = poll(fds.data(), fds.size(), timeoutMs);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) return FailErrno(L, errno);
  if (rc == 0) {
    lua_pushboolean(L, 0);
    return 1;
  }
  std::vector<int> readReady, writeReady;
  for (const pollfd& p : fds) {
    if ((p.events & POLLIN) && (p.revents & (POLLIN | POLLHUP | POLLERR))) readReady.push_back(p.fd);
    if ((p.events & POLLOUT) && (p.revents & (POLLOUT | POLLHUP | POLLERR))) writeReady.push_back(p.fd);
  }
  if (readIndex) {
    PushReady(L, readIndex, reads, readReady);
  } else {
    lua_getfield(L, LUA_REGISTRYINDEX, kEmptyTable);
  }
  if (!writeIndex) return 1;
  PushReady(L, writeIndex, writes, writeReady);
  return 2;
}

int ResolveNames(lua_State* L) {
  std::string name = luaL_checkstring(L, 1);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  if (IsNumericHost(name)) hints.ai_flags = AI_NUMERICHOST;
  addrinfo* list = nullptr;
  int rc = getaddrinfo(name.c_str(), nullptr, &hints, &list);
  if (rc != 0) return Fail(L, gai_strerror(rc));
  lua_newtable(L);
  lua_Integer n = 0;
  for (addrinfo* a = list; a; a = a->ai_next) {
    if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
    sockaddr_storage storage{};
    std::memcpy(&storage, a->ai_addr, std::min<size_t>(a->ai_addrlen, sizeof storage));
    std::string text;
    int port = 0;
    AddressText(storage, a->ai_addrlen, text, port);
    lua_createtable(L, 0, 2);
    lua_pushstring(L, FamilyName(a->ai_family));
    lua_setfield(L, -2, "family");
    lua_pushlstring(L, text.data(), text.size());
    lua_setfield(L, -2, "addr");
    lua_rawseti(L, -2, ++n);
  }
  freeaddrinfo(list);
  return 1;
}

// No interface list is offered.
int GetInterfaces(lua_State* L) {
  lua_pushnil(L);
  return 1;
}

// --- methods -----------------------------------------------------------------------

void PushAddressTable(lua_State* L, const sockaddr_storage& a, socklen_t length) {
  std::string text;
  int port = -1;
  bool known = AddressText(a, length, text, port);
  lua_newtable(L);
  if (known && port >= 0) {
    lua_pushinteger(L, port);
    lua_setfield(L, -2, "port");
  }
  if (const char* family = FamilyName(a.ss_family)) {
    lua_pushstring(L, family);
    lua_setfield(L, -2, "family");
  }
  if (known) {
    lua_pushlstring(L, text.data(), text.size());
    lua_setfield(L, -2, "addr");
  }
}

int Info(lua_State* L) {
  Socket* s = Check(L, 1);
  if (lua_isnoneornil(L, 2)) {
    lua_createtable(L, 0, 5);
    lua_pushinteger(L, s->fd);
    lua_setfield(L, -2, "fd");
    const char* family = FamilyName(s->family);
    lua_pushstring(L, family ? family : "unknown");
    lua_setfield(L, -2, "family");
    lua_pushstring(L, s->type == SOCK_DGRAM ? "udp" : s->type == SOCK_STREAM ? "tcp" : "unknown");
    lua_setfield(L, -2, "type");
    lua_pushboolean(L, s->listening);
    lua_setfield(L, -2, "listening");
    lua_pushboolean(L, s->mcast);
    lua_setfield(L, -2, "multicast");
    return 1;
  }
  std::string what = luaL_checkstring(L, 2);
  sockaddr_storage a{};
  socklen_t length = sizeof a;
  int rc;
  if (what == "peer") {
    rc = getpeername(s->fd, reinterpret_cast<sockaddr*>(&a), &length);
  } else if (what == "socket") {
    rc = getsockname(s->fd, reinterpret_cast<sockaddr*>(&a), &length);
  } else {
    lua_pushnil(L);
    return 1;
  }
  if (rc != 0) return FailErrno(L, errno);
  PushAddressTable(L, a, length);
  return 1;
}

int Status(lua_State* L) {
  Socket* s = Check(L, 1);
  int err = 0;
  socklen_t length = sizeof err;
  if (getsockopt(s->fd, SOL_SOCKET, SO_ERROR, &err, &length) != 0) return FailErrno(L, errno);
  if (err != 0) return FailErrno(L, err);
  lua_pushboolean(L, 1);
  return 1;
}

int GetFd(lua_State* L) {
  lua_pushinteger(L, Check(L, 1)->fd);
  return 1;
}

int SetFd(lua_State* L) {
  Socket* s = Check(L, 1);
  if (luaL_checkinteger(L, 2) != -1) return Fail(L, "bad argument #1 to 'setfd' (invalid fd)");
  s->fd = -1;  // forgotten, neither closed nor shut down
  lua_pushboolean(L, 1);
  return 1;
}

int Accept(lua_State* L) {
  Socket* s = Check(L, 1);
  pollfd p{s->fd, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) {
    lua_pushboolean(L, 0);
    return 1;
  }
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  int fd = accept(s->fd, reinterpret_cast<sockaddr*>(&peer), &length);
  if (fd < 0) {
    if (WouldBlock(errno)) {
      lua_pushboolean(L, 0);
      return 1;
    }
    return FailErrno(L, errno);
  }
  Prepare(fd);
  Socket n;
  n.fd = fd;
  n.family = peer.ss_family;
  n.type = s->type;
  n.mcast = s->mcast;
  n.protocol = s->protocol;
  Push(L, n);
  std::string text;
  int port = -1;
  if (peer.ss_family != AF_UNIX && AddressText(peer, length, text, port)) {
    lua_pushlstring(L, text.data(), text.size());
    lua_pushinteger(L, port);
  } else {
    lua_pushnil(L);
    lua_pushnil(L);
  }
  return 3;
}

size_t RecvSize(lua_State* L, const char* name) {
  if (lua_isnoneornil(L, 2)) return kDefaultRecv;
  lua_Integer size = luaL_checkinteger(L, 2);
  if (size < 0 || static_cast<unsigned long long>(size) > 4294967295ull) {
    luaL_error(L, "bad argument #1 to '%s' (invalid number)", name);
  }
  return static_cast<size_t>(size);
}

int Recv(lua_State* L) {
  Socket* s = Check(L, 1);
  size_t size = RecvSize(L, "recv");
  luaL_Buffer b;
  char* buf = luaL_buffinitsize(L, &b, size);
  ssize_t n = recv(s->fd, buf, size, 0);
  if (n < 0) return FailedTransfer(L);
  if (n == 0) {
    lua_pushnil(L);
    return 1;
  }
  luaL_pushresultsize(&b, static_cast<size_t>(n));
  return 1;
}

int RecvFrom(lua_State* L) {
  Socket* s = Check(L, 1);
  size_t size = RecvSize(L, "recvfrom");
  luaL_Buffer b;
  char* buf = luaL_buffinitsize(L, &b, size);
  sockaddr_storage from{};
  socklen_t length = sizeof from;
  ssize_t n = recvfrom(s->fd, buf, size, 0, reinterpret_cast<sockaddr*>(&from), &length);
  if (n < 0) return FailedTransfer(L);
  if (n == 0) {
    lua_pushnil(L);
    return 1;
  }
  luaL_pushresultsize(&b, static_cast<size_t>(n));
  std::string text;
  int port = -1;
  if (!AddressText(from, length, text, port)) return FailErrno(L, EAFNOSUPPORT);
  lua_pushlstring(L, text.data(), text.size());
  if (port >= 0) {
    lua_pushinteger(L, port);
  } else {
    lua_pushnil(L);
  }
  return 3;
}

int Send(lua_State* L) {
  Socket* s = Check(L, 1);
  size_t length = 0;
  const char* data = luaL_checklstring(L, 2, &length);
  ssize_t n = send(s->fd, data, length, MSG_NOSIGNAL);
  if (n < 0) return FailedTransfer(L);
  lua_pushinteger(L, n);
  return 1;
}

int SendTo(lua_State* L) {
  Socket* s = Check(L, 1);
  size_t length = 0;
  const char* data = luaL_checklstring(L, 2, &length);
  std::string host = luaL_checkstring(L, 3);
  int port = static_cast<int>(luaL_optinteger(L, 4, 0));
  Address address;
  std::string error;
  if (!Resolve(host, port, s->type == SOCK_STREAM ? SOCK_STREAM : SOCK_DGRAM, address, error)) return Fail(L, error.c_str());
  ssize_t n = sendto(s->fd, data, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address.storage), address.length);
  if (n < 0) return FailedTransfer(L);
  lua_pushinteger(L, n);
  return 1;
}

int Close(lua_State* L) {
  Socket* s = Check(L, 1);
  int rc = 0, err = 0;
  if (s->fd >= 0) {
    rc = close(s->fd);
    err = errno;
  }
  s->fd = -1;
  s->type = -1;
  s->listening = false;
  if (rc != 0) return FailErrno(L, err);
  lua_pushboolean(L, 1);
  return 1;
}

int Gc(lua_State* L) {
  Socket* s = Check(L, 1);
  if (s->fd >= 0) close(s->fd);
  s->fd = -1;
  return 0;
}

int ToString(lua_State* L) {
  lua_pushfstring(L, "%s: %p", kMeta, lua_touserdata(L, 1));
  return 1;
}

int Ignore(lua_State*) { return 0; }

const luaL_Reg kMethods[] = {{"info", Info},     {"status", Status},     {"getfd", GetFd},   {"setfd", SetFd},
                             {"accept", Accept}, {"recv", Recv},         {"recvfrom", RecvFrom},
                             {"send", Send},     {"sendto", SendTo},     {"close", Close},   {nullptr, nullptr}};

const luaL_Reg kFunctions[] = {{"connect", Connect},   {"bind", Bind},
                               {"select", Select},     {"resolve", ResolveNames},
                               {"getinterfaces", GetInterfaces}, {nullptr, nullptr}};

}  // namespace

bool IsNumericHost(std::string_view host) {
  if (host.find_first_not_of("0123456789.") == std::string_view::npos) return true;
  size_t run = host.find_first_not_of("0123456789abcdefABCDEF:");
  if (run == std::string_view::npos) return true;  // an IPv6 address
  if (host[run] != '.') return false;
  size_t colon = host.rfind(':', run);
  if (colon == std::string_view::npos || colon == 0) return false;
  return host.substr(colon + 1).find_first_not_of("0123456789.") == std::string_view::npos;
}

}  // namespace kestrel::platform::sdk::lsocket

extern "C" int luaopen__vantelsdk_lsocket(lua_State* L) {
  using namespace kestrel::platform::sdk::lsocket;
  luaL_checkversion(L);
  if (luaL_newmetatable(L, kMeta)) {
    lua_pushcfunction(L, Gc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, ToString);
    lua_setfield(L, -2, "__tostring");
    luaL_newlib(L, kMethods);
    lua_setfield(L, -2, "__index");
    lua_pushstring(L, kMeta);
    lua_setfield(L, -2, "__type");
  }
  lua_pop(L, 1);
  // The read-only empty table select returns when only a write list was given.
  lua_newtable(L);
  lua_createtable(L, 0, 2);
  lua_pushcfunction(L, Ignore);
  lua_setfield(L, -2, "__newindex");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  lua_setmetatable(L, -2);
  lua_setfield(L, LUA_REGISTRYINDEX, kEmptyTable);
  luaL_newlib(L, kFunctions);
  lua_pushstring(L, "0.0.0.0");
  lua_setfield(L, -2, "INADDR_ANY");
  lua_pushstring(L, "::0");
  lua_setfield(L, -2, "IN6ADDR_ANY");
  lua_pushstring(L, "1.4.1");
  lua_setfield(L, -2, "_VERSION");
  return 1;
}
