// The socket module's `select` over 100 and 1,000 UDP sockets (every one
// writable, so the wait returns at once) beside a raw `poll` of the same
// descriptors. The module's figures include building the Lua result lists.
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include <string>
#include <vector>

#include "platform/sdk/modules/SocketModule.h"

namespace {

bool RaiseDescriptorLimit(size_t wanted) {
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) != 0) return false;
  if (r.rlim_cur >= wanted) return true;
  r.rlim_cur = std::min<rlim_t>(r.rlim_max, wanted);
  return setrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur >= wanted;
}

void Select(benchmark::State& state) {
  auto n = static_cast<int>(state.range(0));
  if (!RaiseDescriptorLimit(size_t(n) + 64)) return state.SkipWithError("descriptor limit too low");
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luaL_requiref(L, "_vantelsdk_lsocket", &luaopen__vantelsdk_lsocket, 1);
  lua_pop(L, 1);
  std::string chunk = "local S = _vantelsdk_lsocket local list = {}\n"
                      "for i = 1, " + std::to_string(n) + " do list[i] = assert(S.bind('udp', '127.0.0.1', 0)) end\n"
                      "return function() local _, w = S.select(nil, list, 0) return #w end, list";
  if (luaL_dostring(L, chunk.c_str()) != 0) {
    state.SkipWithError(lua_tostring(L, -1));
    lua_close(L);
    return;
  }
  lua_pop(L, 1);  // the list stays reachable through the function's upvalue
  for (auto _ : state) {
    lua_pushvalue(L, -1);
    lua_call(L, 0, 1);
    benchmark::DoNotOptimize(lua_tointeger(L, -1));
    lua_pop(L, 1);
  }
  lua_close(L);
}

void Select_Baseline(benchmark::State& state) {
  auto n = static_cast<int>(state.range(0));
  if (!RaiseDescriptorLimit(size_t(n) + 64)) return state.SkipWithError("descriptor limit too low");
  std::vector<pollfd> fds;
  for (int i = 0; i < n; ++i) fds.push_back({socket(AF_INET, SOCK_DGRAM, 0), POLLOUT, 0});
  for (auto _ : state) benchmark::DoNotOptimize(poll(fds.data(), fds.size(), 0));
  for (const pollfd& p : fds) close(p.fd);
}

BENCHMARK(Select)->Arg(100)->Arg(1000);
BENCHMARK(Select_Baseline)->Arg(100)->Arg(1000);

}  // namespace
