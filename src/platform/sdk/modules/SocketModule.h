#pragma once
// The script module "_vantelsdk_lsocket": non-blocking POSIX sockets over
// TCP, UDP, UDP multicast and unix-domain paths, a readiness wait over many
// sockets (poll, so any descriptor number is checked) and name resolution.
// Failures return nil and the system's text, "would block" returns false;
// sends never raise SIGPIPE (MSG_NOSIGNAL).

#include <string>
#include <string_view>

struct lua_State;

extern "C" int luaopen__vantelsdk_lsocket(lua_State* L);

namespace kestrel::platform::sdk::lsocket {

/// Whether the resolver should take the host as a numeric address.
bool IsNumericHost(std::string_view host);

}  // namespace kestrel::platform::sdk::lsocket
