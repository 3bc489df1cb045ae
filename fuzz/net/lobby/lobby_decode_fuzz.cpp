// Decodes arbitrary bytes as a packet header followed by a body of several
// lobby message types; only TaggedFormatError may come out.
#include <cstdint>
#include <vector>

#include "net/lobby/lobby.gen.h"

namespace {

template <class T>
void Try(std::vector<uint8_t>& bytes, int offset) {
  T message;
  try {
    message.DecodeFrom(bytes, offset);
    std::vector<uint8_t> again = message.EncodeToBytes();
    T back;
    back.DecodeFrom(again);
    (void)back.ToString();
  } catch (const kestrel::net::TaggedFormatError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);  // exact size: any overread is caught
  using namespace kestrel::net;
  int offset = 0;
  try {
    LobbyRecord248 header;
    offset = header.DecodeFrom(bytes, 0);
  } catch (const TaggedFormatError&) {
  }
  Try<Lobby103Response>(bytes, offset);
  Try<Lobby107Response>(bytes, offset);
  Try<Lobby119Response>(bytes, offset);
  Try<LobbyRecord001>(bytes, offset);
  Try<Lobby144Request>(bytes, offset);
  Try<Lobby1014Request>(bytes, offset);
  Try<LobbyRecord250>(bytes, offset);
  Try<Lobby505Request>(bytes, offset);
  Try<Lobby1123Request>(bytes, offset);
  return 0;
}
