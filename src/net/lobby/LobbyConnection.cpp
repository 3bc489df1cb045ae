#include "net/lobby/LobbyConnection.h"

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "net/lobby/LobbyConnectionManager.h"

namespace kestrel::net {

namespace {
constexpr int kConnectedEvent = 10000;
constexpr int kClosedEvent = 10001;
}  // namespace

LobbyConnection::LobbyConnection(LobbyConnectionManager& manager) : manager_(manager) {}

LobbyConnection::~LobbyConnection() { Dispose(); }

void LobbyConnection::Init(bool reuseSocket) {
  if (!reuseSocket || !socket_) socket_ = std::make_unique<LobbyTcpConnection>();
  seenFailures_ = socket_->FailureCount();
  socket_->SetStateCallback([this](int state) { OnStateChanged(state); });
}

void LobbyConnection::Connect(const std::string& host, int port) {
  if (socket_) socket_->Connect(host, port);
}

void LobbyConnection::Close() {
  if (socket_) socket_->Close();
}

void LobbyConnection::Dispose() {
  if (!socket_) return;
  socket_->Close();
  socket_->SetStateCallback(nullptr);
  DiscardReceived();
  socket_.reset();
}

void LobbyConnection::CheckStateChange() {
  // The failure count is read before the state: the socket raises it after reporting 0.
  const uint32_t failures = socket_ ? socket_->FailureCount() : seenFailures_;
  const int reported = reported_.load(std::memory_order_acquire);
  const bool failed = failures != seenFailures_;
  seenFailures_ = failures;
  if (failed && state_ != 0 && reported != 0) {
    // Lost and already connecting again: the loss still counts.
    state_ = 0;
    EventMessenger::Broadcast(kClosedEvent, true);
  }
  if (reported != state_) {
    state_ = reported;
    if (state_ == 2) EventMessenger::Broadcast(kConnectedEvent, true);
    if (state_ == 0) EventMessenger::Broadcast(kClosedEvent, true);
  } else if (failed && state_ == 0) {
    // A connect that failed between two frames (0, 1, 0).
    EventMessenger::Broadcast(kClosedEvent, true);
  }
}

void LobbyConnection::ProcessReceived() {
  CheckStateChange();
  if (!socket_) return;
  drainStart_ = LobbyConnectionManager::Now();
  // Seen at its bound before the drain: the backlog runs from here until the queue empties.
  if (backlogSince_ < 0 && socket_->QueueAtBound()) backlogSince_ = drainStart_;
  PacketBufferPtr packet;
  int taken = 0;
  while (taken < DrainPacketsPerFrame && socket_->TakeReceived(packet)) {
    ++taken;
    const bool good = manager_.ProcessPacket(*packet);
    ReturnBuffer(std::move(packet));
    if (!good) {
      // What follows bad data on the same stream cannot be trusted either.
      DiscardReceived();
      socket_->Close();
      return;
    }
    if (!socket_ || LobbyConnectionManager::Now() - drainStart_ > DrainBudget) break;
  }
  CheckBacklog();
}

void LobbyConnection::CheckBacklog() {
  if (!socket_) return;
  const double now = LobbyConnectionManager::Now();
  if (socket_->GetReceivedQueue().Count() == 0) {
    backlogSince_ = -1;
    return;
  }
  if (backlogSince_ < 0 || now - backlogSince_ <= MaxBacklogSeconds) return;
  Log::ErrorFormat(
      "The lobby server sends faster than the client takes its packets: the connection's queue stayed at its "
      "limit of {0} packets or {1} bytes for more than {2} s; connection closed",
      socket_->MaxQueuedPackets(), socket_->MaxQueuedBytes(), MaxBacklogSeconds);
  backlogSince_ = -1;
  // Closed first: the socket thread reads no more, so nothing comes in after the discard.
  socket_->Close();
  DiscardReceived();
}

void LobbyConnection::DiscardReceived() {
  if (!socket_) return;
  PacketBufferPtr packet;
  while (socket_->TakeReceived(packet)) ReturnBuffer(std::move(packet));
}

void LobbyConnection::SendBytes(std::span<const uint8_t> bytes) {
  if (socket_ && !bytes.empty() && state_ == 2) socket_->SendBytes(bytes);
}

void LobbyConnection::Send(const PacketBuffer* buffer) {
  if (socket_ && buffer && state_ == 2) socket_->Send(*buffer);
}

bool LobbyConnection::IsConnected() { return socket_ && socket_->IsConnected(); }

}  // namespace kestrel::net
