#include "net/battle/runtime/CoroutineDecoder.h"

#include "core/Log.h"
#include "net/battle/runtime/IBattleMessage.h"

namespace kestrel::net {

CoroutineDecoder::CoroutineDecoder() : limits_(NetReadLimits::Defaults()) { stack_.reserve(16); }

void CoroutineDecoder::Start(INetReadable& readable, NetByteQueue& queue) { Start(readable.CreateReader(), queue); }

void CoroutineDecoder::Start(NetReader reader, NetByteQueue& queue) {
  stack_.clear();
  queue_ = &queue;
  pendingComplete_ = false;
  if (reader) {
    stack_.push_back(reader);
  } else {
    pendingComplete_ = true;
  }
}

void CoroutineDecoder::Clear() {
  stack_.clear();
  pendingComplete_ = false;
}

CoroutineDecoder::Outcome CoroutineDecoder::Step() {
  if (pendingComplete_) {
    pendingComplete_ = false;
    return Outcome::Complete;
  }
  if (stack_.empty() || !queue_) return Outcome::NothingToRun;
  NetByteQueue::Access access(*queue_);
  ReadContext context(access, limits_);
  for (;;) {
    NetReader& top = stack_.back();
    const ReadStep s = top.step ? top.step(top, context) : ReadStep::Done;
    switch (s) {
      case ReadStep::Done:
        stack_.pop_back();
        if (stack_.empty()) return Outcome::Complete;
        break;
      case ReadStep::NeedMore:
        return Outcome::NeedMoreBytes;
      case ReadStep::Nested:
        stack_.push_back(context.TakeNested());
        break;
      case ReadStep::Error: {
        lastError_ = context.Error().empty() ? std::string("format error") : context.Error();
        std::string readers;
        for (const NetReader& r : stack_) {
          if (!readers.empty()) readers += " > ";
          readers += r.name;
        }
        Log::ErrorFormat("Battle stream format error ({0}) in {1}", lastError_, readers);
        stack_.clear();
        return Outcome::FormatError;
      }
    }
  }
}

}  // namespace kestrel::net
