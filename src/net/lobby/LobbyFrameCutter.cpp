/*
 * Splits length-prefixed frames out of raw reads. The caller writes into FreeSpace, then Commit
 * queues the complete frames and slides the remainder to the front; Feed loops over the same pair.
 * held_ tells both where the unread bytes end, so each write must be committed before FreeSpace is
 * asked again.
 */
#include "net/lobby/LobbyFrameCutter.h"

#include <algorithm>
#include <cstring>

namespace kestrel::net {

LobbyFrameCutter::LobbyFrameCutter() : buffer_(Capacity) {}

std::span<uint8_t> LobbyFrameCutter::FreeSpace(int maxRead) {
  const int room = std::min(maxRead, Capacity - held_);
  return {buffer_.data() + held_, static_cast<size_t>(std::max(room, 0))};
}

bool LobbyFrameCutter::Commit(int n, LockedQueue<PacketBufferPtr>& out, int& badLength, int maxFrames, int maxBytes,
                              int* cutBytes) {
  const int total = held_ + n;
  int pos = 0;
  int frames = 0;
  int bytes = 0;
  if (cutBytes) *cutBytes = 0;
  // maxBytes is tested before a frame is cut, so the last one may overshoot: with a limit of 100,
  // two 80-byte frames both go out. Empty frames count towards neither limit.
  while (total - pos >= HeaderSize && frames < maxFrames && bytes < maxBytes) {
    const int length = buffer_[pos] << 8 | buffer_[pos + 1];
    if (length > MaxFrameLength) {
      badLength = length;
      held_ = 0;
      return false;
    }
    if (total - pos < HeaderSize + length) break;  // later reads complete it
    if (length > 0) {
      PacketBufferPtr packet = PacketBufferPool::RentBuffer(length);
      packet->SetLength(length);
      std::memcpy(packet->Data(), buffer_.data() + pos + HeaderSize, static_cast<size_t>(length));
      out.Enqueue(std::move(packet));
      ++frames;
      bytes += length;
    }
    pos += HeaderSize + length;
  }
  if (cutBytes) *cutBytes = bytes;
  if (pos > 0 && pos < total) std::memmove(buffer_.data(), buffer_.data() + pos, static_cast<size_t>(total - pos));
  held_ = total - pos;
  return true;
}

bool LobbyFrameCutter::Feed(std::span<const uint8_t> bytes, LockedQueue<PacketBufferPtr>& out, int& badLength) {
  size_t done = 0;
  while (done < bytes.size()) {
    std::span<uint8_t> room = FreeSpace(static_cast<int>(bytes.size() - done));
    std::memcpy(room.data(), bytes.data() + done, room.size());
    done += room.size();
    // With the default limits only an incomplete frame stays held, which is shorter than Capacity,
    // so the next FreeSpace has room and the loop advances.
    if (!Commit(static_cast<int>(room.size()), out, badLength)) return false;
  }
  return true;
}

void LobbyFrameCutter::Reset() {
  std::memset(buffer_.data(), 0, static_cast<size_t>(held_));
  held_ = 0;
}

}  // namespace kestrel::net
