#pragma once
// Cuts the lobby byte stream into frames: a 2-byte big-endian length L and L
// bytes of packed packet. Reads land in a fixed buffer; every complete frame
// with L > 0 leaves in a pooled buffer of length L, in stream order, and the
// unread rest moves to the buffer's start. A frame too long for the buffer can
// never complete, so it is refused at once rather than stalling the stream.

#include <climits>
#include <cstdint>
#include <span>
#include <vector>

#include "net/lobby/LockedQueue.h"
#include "net/lobby/PacketBuffer.h"

namespace kestrel::net {

class LobbyFrameCutter {
 public:
  static constexpr int HeaderSize = 2;
  static constexpr int Capacity = 65535 - HeaderSize;
  static constexpr int MaxFrameLength = Capacity - HeaderSize;

  LobbyFrameCutter();

  /// The free space after the held bytes, at most maxRead bytes long.
  std::span<uint8_t> FreeSpace(int maxRead);
  /// n bytes were written to the start of FreeSpace. Queues the complete
  /// frames; returns false (and drops everything held) when a frame's length
  /// exceeds MaxFrameLength, giving that length in badLength. It cuts at most
  /// maxFrames frames and stops once maxBytes bytes of them are queued; the
  /// rest stays held for the next Commit (n = 0 cuts only what is held).
  /// cutBytes, when given, receives the bytes of the frames queued.
  bool Commit(int n, LockedQueue<PacketBufferPtr>& out, int& badLength, int maxFrames = INT_MAX,
              int maxBytes = INT_MAX, int* cutBytes = nullptr);
  /// Copies bytes in (as several reads would) and commits them; for callers
  /// without a socket. Stops at the first bad frame.
  bool Feed(std::span<const uint8_t> bytes, LockedQueue<PacketBufferPtr>& out, int& badLength);

  int Held() const { return held_; }
  /// Forgets the held bytes and zeroes the buffer.
  void Reset();

 private:
  std::vector<uint8_t> buffer_;
  int held_ = 0;
};

}  // namespace kestrel::net
