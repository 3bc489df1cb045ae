#pragma once
// The socket side of one battle connection: connect with no-delay, then the
// receive loop feeding a BattleReceiver (mode byte, key exchange, ciphers,
// parse) and the send queue of writer chunks, enciphered in writing order
// once the key exchange is done. Completions run on the client's I/O thread
// and only post events to the client link. While the link's queue is at its
// bound no read is outstanding, so the server's bytes wait in the socket and
// TCP's window stops the server.
//
// SendBytes runs on the sender's thread under the client's lock; it takes the
// connection's own lock, which no completion holds while it posts an event.

#include <cstdint>
#include <memory>
#include <string>

#include "net/battle/runtime/BattleLinkSettings.h"
#include "net/battle/runtime/ClientEvent.h"
#include "net/battle/runtime/NetWriter.h"

namespace kestrel::net {

namespace detail {
class BattleIo;
}

class BattleMessageRegistry;

class BattleConnection : public std::enable_shared_from_this<BattleConnection> {
 public:
  BattleConnection(detail::BattleIo& io, std::shared_ptr<ClientLink> link,
                   std::shared_ptr<BattleMessageRegistry> registry, const BattleLinkSettings& settings);
  ~BattleConnection();
  BattleConnection(const BattleConnection&) = delete;
  BattleConnection& operator=(const BattleConnection&) = delete;

  /// Resolves the host and connects; a failure posts event 2.
  void Connect(const std::string& host, int port);
  /// Enciphers (once the key exchange is done) and queues the chunk's first
  /// count bytes; the chunk goes back to its pool when its send completes.
  void SendBytes(NetWriterChunkPtr chunk, int count);
  /// Closes the socket; completions after it end quietly.
  void Close();
  /// After the receive side stopped at the link's bound: parses what it held, then reads on.
  void ResumeReading();

  bool IsEnciphered() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace kestrel::net
