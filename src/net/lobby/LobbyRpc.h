#pragma once
// A stand-alone request and response facility over the lobby packet format
// (package header + body, zero-packed). Requests record their session with
// the response factory of their tag; Dispatch reads a packet's header and
// tells a request (with a responder when it carries a session) from a
// response to a known session. The client's own traffic goes through the
// connection manager instead. One thread at a time.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "net/lobby/LobbyProtocolRegistry.h"
#include "net/lobby/TaggedStream.h"
#include "net/lobby/ZeroPacker.h"

namespace kestrel::net {

class LobbyPackageHeader;
class LobbyRpc;

/// Packs the answer to one received request: (response) -> packed packet bytes.
using LobbyRpcResponder = std::function<std::vector<uint8_t>(TaggedMessage& response)>;

struct LobbyRpcInfo {
  static constexpr int Request = 1;
  static constexpr int Response = 2;
  int kind = 0;
  std::optional<int64_t> session;
  std::optional<int> tag;
  TaggedMessage* request = nullptr;   // never filled: the body is not decoded
  TaggedMessage* response = nullptr;  // never filled
  LobbyRpcResponder responder;        // set for a request that carries a session
};

class LobbyRpcRequest {
 public:
  LobbyRpcRequest(LobbyRpc& owner, const LobbyProtocolTable& table);
  ~LobbyRpcRequest();

  /// The packed packet of a request of the marker's protocol. A request of
  /// another type than the tag's request type raises TaggedFormatError; a
  /// session already used raises std::invalid_argument.
  template <class Marker>
  std::vector<uint8_t> Invoke(TaggedMessage* request, std::optional<int64_t> session = std::nullopt) {
    return Invoke(table_.GetTag<Marker>(), request, session);
  }
  std::vector<uint8_t> Invoke(int tag, TaggedMessage* request, std::optional<int64_t> session);

 private:
  std::unique_ptr<LobbyPackageHeader> header_;
  TaggedStream stream_;
  ZeroPacker packer_;
  const LobbyProtocolTable& table_;
  LobbyRpc& owner_;
};

class LobbyRpc {
 public:
  /// incoming: the protocol set whose response types answer received requests (may be null).
  explicit LobbyRpc(const LobbyProtocolBase* incoming = nullptr);
  ~LobbyRpc();
  LobbyRpc(const LobbyRpc&) = delete;
  LobbyRpc& operator=(const LobbyRpc&) = delete;

  /// A request builder on the outgoing set, owned by this object.
  LobbyRpcRequest& Attach(const LobbyProtocolBase& outgoing);
  /// Reads the header of the packed packet in bytes (the last k bytes ignored).
  /// A response without a session, or with one never sent, raises TaggedFormatError.
  LobbyRpcInfo Dispatch(std::span<const uint8_t> bytes, int k = 0);
  /// The response factory recorded for a session, or null.
  const LobbyMessageFactory* SessionFactory(int64_t session) const;

 private:
  friend class LobbyRpcRequest;
  std::vector<uint8_t> Answer(int tag, int64_t session, TaggedMessage& response);

  TaggedStream stream_;
  ZeroPacker packer_;
  std::map<int64_t, const LobbyMessageFactory*> sessions_;
  const LobbyProtocolTable* incoming_;
  std::unique_ptr<LobbyPackageHeader> header_;
  std::vector<std::unique_ptr<LobbyRpcRequest>> requests_;
};

}  // namespace kestrel::net
