#pragma once
// Runs the resumable readers of one battle value over a NetByteQueue. The
// readers sit on the decoder's own stack (a value frame each), so decoding a
// message allocates nothing beyond what the message itself holds. Step runs
// until the value is complete, more bytes are needed, or a reader reports a
// format error (logged with every reader still on the stack).

#include <cstdint>
#include <string>
#include <vector>

#include "net/battle/runtime/NetReader.h"

namespace kestrel::net {

class INetReadable;

class CoroutineDecoder {
 public:
  enum class Outcome { NeedMoreBytes, Complete, FormatError, NothingToRun };

  CoroutineDecoder();

  /// Clears the stack and pushes the value's reader; a value without a reader
  /// completes at the next Step without reading a byte.
  void Start(INetReadable& readable, NetByteQueue& queue);
  void Start(NetReader reader, NetByteQueue& queue);
  Outcome Step();
  /// Drops the readers (the value stays as far as it was read).
  void Clear();
  bool IsRunning() const { return !stack_.empty() || pendingComplete_; }

  void SetLimits(const NetReadLimits& limits) { limits_ = limits; }
  const NetReadLimits& Limits() const { return limits_; }
  /// The text of the last format error ("" before one).
  const std::string& LastError() const { return lastError_; }

 private:
  std::vector<NetReader> stack_;
  NetByteQueue* queue_ = nullptr;
  NetReadLimits limits_;
  bool pendingComplete_ = false;
  std::string lastError_;
};

}  // namespace kestrel::net
