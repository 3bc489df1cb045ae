#pragma once
// The front through which game code sends lobby messages and asks about the
// connections. A queued message waits until the sign-in flow is signed in and
// the lobby connection is up, then goes out in queue order; a direct send goes
// at once or is dropped (with a notice) when the connection is down.
//
// Main thread only; not exposed to the scripts.

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "core/Log.h"
#include "net/lobby/TaggedMessage.h"

namespace kestrel::net {

class NetSend {
 public:
  /// Queues (tag, message) when queueIfNotReady, whatever the connection state; else sends now.
  static void Send(int tag, std::shared_ptr<TaggedMessage> message, bool queueIfNotReady);
  /// Once per frame (the game module's early update).
  static void FlushPendingMessages();
  static void ClearPending();
  static size_t PendingCount();

  static bool IsLobbyConnected();
  /// Battle login stage >= 1.
  static bool IsStageStarted();
  /// Stage > 1.
  static bool IsBattleLoggedIn();
  /// Stage > 2.
  static bool IsRoundStarted();
  /// The protocol registry knows the tag and it has a response type.
  static bool ExpectsResponse(int tag);

  /// The message read as another message type (encoded, then decoded into a
  /// new T); null for a null message or on any error, which is logged.
  template <class T>
  static std::shared_ptr<T> ConvertMessage(TaggedMessage* message) {
    if (!message) return nullptr;
    try {
      // The decoded message may point into its bytes, so they live with it.
      struct Holder {
        std::vector<uint8_t> bytes;
        T value;
      };
      auto holder = std::make_shared<Holder>();
      holder->bytes = message->EncodeToBytes();
      holder->value.DecodeFrom(std::span<uint8_t>(holder->bytes), 0);
      return std::shared_ptr<T>(holder, &holder->value);
    } catch (const std::exception& e) {
      Log::Error(e.what());
      return nullptr;
    }
  }

  /// While on, neither the battle watchdog nor the lobby receive timeout
  /// closes a silent connection. Off at start; any thread may read it.
  static void SetTimeoutsSuspended(bool suspended);
  static bool TimeoutsSuspended();

  /// Whether the sign-in flow is signed in; filled by the game flow. Unset
  /// means not signed in, so nothing queued is sent.
  static void SetSignedInSource(std::function<bool()> source);
};

}  // namespace kestrel::net
