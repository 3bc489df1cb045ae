/*
 * Runs the lobby traffic from the frame calls: Update checks for silence and then drains both
 * connections into ProcessPacket, and LateUpdate sends the keep-alive. BuildPacket encodes, packs
 * and length-prefixes outgoing messages, recording a session number for each tag that has a
 * response. ProcessPacket looks that number up to choose the type to decode, then broadcasts the
 * message under its tag. The timeout check, the packet path and the pause handler share
 * lastReceiveTime_. Init must come before sending, as it creates the stream and the connections.
 */
#include "net/lobby/LobbyConnectionManager.h"

#include <cstdint>
#include <string>

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "net/battle/runtime/BattleSocketClient.h"
#include "net/lobby/LobbyMessagePool.h"
#include "net/lobby/LobbyProtocolRegistry.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/TaggedStream.h"
#include "net/lobby/lobby.gen.h"

namespace kestrel::net {

namespace {

constexpr int kConnectStartedEvent = 10003;

engine::Routine YieldOnce() { co_yield nullptr; }

LobbyConnectionManager::TimeSource& Source() {
  static LobbyConnectionManager::TimeSource source;
  return source;
}

// Gives the per-packet objects back on every way out.
struct PacketParts {
  // Must stay the first member: the initialisers of packer and header use it, and members are
  // initialised in declaration order.
  LobbyMessagePool& pool = LobbyMessagePool::Instance();
  std::unique_ptr<ZeroPacker> packer = pool.GetPacker();
  std::unique_ptr<LobbyRecord248> header = pool.GetHeader();
  PacketBufferPtr unpacked;
  std::unique_ptr<TaggedMessage> message;
  int unpackedLength = 0;
  ~PacketParts() {
    pool.ReturnMessage(std::move(message), unpackedLength);
    ReturnBuffer(std::move(unpacked));
    pool.ReturnHeader(std::move(header));
    pool.ReturnPacker(std::move(packer));
  }
};

}  // namespace

LobbyConnectionManager::LobbyConnectionManager()
    : keepAliveListener_(Callback<TaggedMessage*>::Bind<&LobbyConnectionManager::OnKeepAliveResponse>(*this)),
      pauseListener_(Callback<bool>::Bind<&LobbyConnectionManager::OnApplicationPause>(*this)) {}

LobbyConnectionManager::~LobbyConnectionManager() = default;

void LobbyConnectionManager::SetTimeSource(TimeSource source) { Source() = std::move(source); }

double LobbyConnectionManager::Now() {
  const TimeSource& s = Source();
  return s ? s() : engine::Time::realtimeSinceStartupAsDouble();
}

engine::EnumeratorPtr LobbyConnectionManager::Init() {
  PacketBufferPool::Init();
  primary_ = std::make_unique<LobbyConnection>(*this);
  primary_->Init(false);
  secondary_ = std::make_unique<LobbyConnection>(*this);
  secondary_->Init(false);
  sessions_.clear();
  sessions_.reserve(128);
  sessionCounter_ = FirstSession;
  stream_ = std::make_unique<TaggedStream>();
  strictTimeouts_ = true;
  // The battle clients' watchdog reads both switches from here.
  BattleSocketClient::SetWatchdogSources([] { return NetSend::TimeoutsSuspended(); },
                                         [] { return LobbyConnectionManager::GetInstance().IsBattleRunning(); });
  // A second Init without a Release between them must not register the listeners twice, or each
  // event would be handled twice.
  if (!listening_) {
    EventMessenger::AddListener<TaggedMessage*>(KeepAliveTag, keepAliveListener_);
    EventMessenger::AddListener<bool>(EventIds::kApplicationPause, pauseListener_);
    listening_ = true;
  }
  return YieldOnce().Share();
}

void LobbyConnectionManager::Release() {
  BattleSocketClient::SetWatchdogSources(nullptr, nullptr);
  if (primary_) primary_->Dispose();
  if (secondary_) secondary_->Dispose();
  primary_.reset();
  secondary_.reset();
  sessions_.clear();
  sessionCounter_ = FirstSession;
  stream_.reset();
  ReturnBuffer(std::move(keepAlive_));
  // Cleared only after the connections and the keep-alive have handed their buffers back, so that
  // none returns to an already cleared pool.
  PacketBufferPool::Clear();
  if (listening_) {
    EventMessenger::RemoveListener<TaggedMessage*>(KeepAliveTag, keepAliveListener_);
    EventMessenger::RemoveListener<bool>(EventIds::kApplicationPause, pauseListener_);
    listening_ = false;
  }
}

void LobbyConnectionManager::Update() {
  CheckReceiveTimeout();
  if (primary_) primary_->ProcessReceived();
  if (secondary_) secondary_->ProcessReceived();
}

void LobbyConnectionManager::LateUpdate() {
  if (!primary_ || primary_->State() != 2) return;
  const double now = Now();
  if (now - lastKeepAliveTime_ > KeepAliveInterval) {
    SendKeepAlive();
    lastKeepAliveTime_ = now;
  }
}

void LobbyConnectionManager::Connect(const std::string& host, int port) {
  EventMessenger::Broadcast(kConnectStartedEvent, true);
  host_ = host;
  port_ = port;
  Reconnect();
}

void LobbyConnectionManager::Reconnect() {
  if (host_.empty()) {
    Log::Error("Lobby reconnect: no lobby server address was given");
    return;
  }
  if (primary_) primary_->Connect(host_, port_);
  // Both clocks start at the connect attempt, so silence from before it does not count against the
  // new connection.
  lastKeepAliveTime_ = Now();
  lastReceiveTime_ = lastKeepAliveTime_;
}

void LobbyConnectionManager::ConnectQuietly(const std::string& host, int port) {
  host_ = host;
  port_ = port;
  Reconnect();
}

// Unlike Reconnect, this logs nothing when there is no address and leaves both timestamps as they
// are.
void LobbyConnectionManager::ReconnectQuietly() {
  if (!host_.empty() && primary_) primary_->Connect(host_, port_);
}

void LobbyConnectionManager::Close() {
  if (primary_) primary_->Close();
  // With zero here, a connection restored by ReconnectQuietly gets a keep-alive at the first
  // connected LateUpdate, once Now() is past KeepAliveInterval. Reconnect overwrites the zero.
  lastKeepAliveTime_ = 0;
}

void LobbyConnectionManager::CloseSecondary() {
  if (secondary_) secondary_->Close();
}

// Returns null before Init. The result is a two-byte length followed by the packed header and
// body; the caller gives the buffer back with ReturnBuffer. The stream is shared between calls,
// hence the reset first.
PacketBufferPtr LobbyConnectionManager::BuildPacket(int tag, TaggedMessage* body) {
  if (!stream_) return nullptr;
  stream_->Reset();
  LobbyMessagePool& pool = LobbyMessagePool::Instance();
  PacketParts parts;
  parts.header->SetField0(tag);
  // The session number is only taken once the packet is known to fit: a
  // request too big to send must not leave a session behind.
  const bool expectsResponse = LobbyProtocolRegistry::Instance().Table().HasResponse(tag);
  // With the counter at 10, a tag that has a response gets session 12, and one without gets 0 and
  // leaves the counter at 10.
  const int session = expectsResponse ? sessionCounter_ + 2 : 0;
  parts.header->SetField1(session);
  int n = parts.header->Encode(*stream_);
  if (body) n += body->Encode(*stream_);
  int packed = 0;
  parts.packer->PackRetained(std::span<const uint8_t>(stream_->Buffer(), static_cast<size_t>(n)), packed, n);
  PacketBufferPtr buffer = RentBuffer(packed + LengthPrefixSize);
  if (expectsResponse) {
    sessionCounter_ = session;
    sessions_[session] = tag;
  }
  buffer->SetLength(packed + LengthPrefixSize);
  // The length goes high byte first and does not count the prefix itself: 300 packed bytes are
  // written as 1, 44.
  buffer->Data()[0] = static_cast<uint8_t>(packed >> 8);
  buffer->Data()[1] = static_cast<uint8_t>(packed & 0xFF);
  parts.packer->CopyPacked(buffer->Span(), LengthPrefixSize, packed);
  (void)pool;
  return buffer;
}

bool LobbyConnectionManager::SendNow(int tag, TaggedMessage* body) {
  // The state is tested before building, so a message that cannot go out uses up no session
  // number.
  if (tag <= 0 || !primary_ || primary_->State() != 2) return false;
  PacketBufferPtr buffer = BuildPacket(tag, body);
  const bool sent = buffer && primary_->State() == 2;
  if (sent) primary_->Send(buffer.get());
  ReturnBuffer(std::move(buffer));
  return sent;
}

void LobbyConnectionManager::SendKeepAlive() {
  // Built once and resent until Release, with the same bytes each time. A session number in it
  // stays valid because GetSessionTag does not erase the entry it finds.
  if (!keepAlive_) keepAlive_ = BuildPacket(KeepAliveTag, nullptr);
  if (keepAliveSent_) keepAliveSent_(Now());
  if (primary_ && primary_->Socket() && keepAlive_ && primary_->State() == 2) primary_->Send(keepAlive_.get());
}

// False means bad data, on which the connection closes and drops its queue. A packet whose tag has
// no binding is skipped but still returns true and counts as received.
bool LobbyConnectionManager::ProcessPacket(const PacketBuffer& packet) {
  PacketParts parts;
  const LobbyProtocolTable& table = LobbyProtocolRegistry::Instance().Table();
  int tag = 0;
  try {
    int u = 0;
    if (packet.Length() > 0) parts.packer->UnpackRetained(packet.Bytes(), u);
    parts.unpacked = RentBuffer(u);
    parts.unpacked->SetLength(u);
    parts.packer->CopyUnpacked(parts.unpacked->Span(), u);
    parts.unpackedLength = u;
    std::span<uint8_t> bytes = parts.unpacked->Bytes();
    const int offset = parts.header->DecodeFrom(bytes, u, 0);
    const int64_t session = parts.header->HasField1() ? parts.header->GetField1() : 0;
    const LobbyProtocolEntry* entry = nullptr;
    const LobbyMessageBinding* binding = nullptr;
    // A non-zero session marks a reply: its tag comes from the recorded request, and the header's
    // own type field is not read.
    if (session != 0) {
      // The range test comes before the cast: 4294967308 would otherwise narrow to 12 and match
      // another request's session.
      tag = session >= INT32_MIN && session <= INT32_MAX ? GetSessionTag(static_cast<int>(session)) : 0;
      if (table.HasResponse(tag)) {
        entry = &table.GetEntry(tag);
        binding = &entry->response;
      }
    } else {
      const int64_t type = parts.header->HasField0() ? parts.header->GetField0() : 0;
      tag = type > 0 && type <= INT32_MAX ? static_cast<int>(type) : 0;
      if (table.HasRequest(tag)) {
        entry = &table.GetEntry(tag);
        binding = &entry->request;
      }
    }
    if (binding && binding->factory) {
      parts.message = parts.pool.GetMessage(binding->factory->Type(), u);
      if (offset < u) {
        // The body is whatever follows the header: with 40 unpacked bytes and a header ending at
        // 12, 28 bytes are decoded from offset 12.
        parts.message = LobbyProtocolTable::Decode(*binding, parts.message, bytes, u - offset, offset);
      } else {
        // A header filling the packet exactly: the body is a message without fields.
        uint8_t none[TaggedFormat::HeaderSize] = {};
        parts.message = LobbyProtocolTable::Decode(*binding, parts.message, none, TaggedFormat::HeaderSize, 0);
      }
    }
  } catch (const std::exception& e) {
    Log::ErrorFormat("Bad lobby packet of {0} bytes (tag {1}): {2}; connection closed", packet.Length(), tag, e.what());
    return false;
  }
  // Reached only by packets that decoded without error, and set before the handlers run, so they
  // see the new time.
  lastReceiveTime_ = Now();
  // The message goes back to the pool when this method returns, so a handler must copy what it
  // needs and not keep the pointer.
  if (parts.message) {
    try {
      // A failing handler is the handler's fault, not the packet's, and the tag's other handlers still run.
      EventMessenger::BroadcastToEach<TaggedMessage*>(tag, parts.message.get());
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  }
  return true;
}

void LobbyConnectionManager::CheckReceiveTimeout() {
  if (!primary_ || primary_->State() != 2) return;
  // The clock is not moved during a suspension, so that silence still counts when the check
  // resumes.
  if (NetSend::TimeoutsSuspended()) return;
  double limit = ReceiveTimeout;
  if (battleLoggedIn_ && battleLoggedIn_()) limit = ReceiveTimeoutInBattle;
  // Tested last so that a pause overrides the battle limit as well.
  if (paused_) limit = ReceiveTimeoutPaused;
  const double now = Now();
  if (now - lastReceiveTime_ > limit) {
    if (strictTimeouts_) {
      Log::Notice("The lobby connection was silent for more than " + std::to_string(static_cast<int>(limit)) + " s; closed");
      primary_->DiscardReceived();
      primary_->Close();
    }
    // Restarted even after a close, so that the next frame does not close and log again if State()
    // still reads 2.
    lastReceiveTime_ = now;
  }
}

void LobbyConnectionManager::OnKeepAliveResponse(TaggedMessage* const& message) {
  lastReceiveTime_ = Now();
  // Requests and responses are broadcast under the same tag, so the cast filters out any other
  // message type.
  if (auto* reply = dynamic_cast<Lobby101Response*>(message); reply && reply->HasField0()) {
    timeValue_ = reply->GetField0();
  }
}

void LobbyConnectionManager::OnApplicationPause(const bool& paused) {
  const double now = Now();
  // On resume the silence is measured here, before the clock restarts below; otherwise a
  // connection that died during the pause would get a full new limit.
  if (!paused && primary_ && primary_->State() == 2 && now - lastReceiveTime_ > ReceiveTimeoutPaused) {
    Log::Notice("The lobby connection was silent through the pause; closed");
    primary_->DiscardReceived();
    primary_->Close();
  }
  lastReceiveTime_ = now;
  paused_ = paused;
}

// Gives 0 for an unknown session. The entry stays in the map after a lookup, so a repeated reply
// resolves to the same tag.
int LobbyConnectionManager::GetSessionTag(int session) const {
  auto it = sessions_.find(session);
  return it == sessions_.end() ? 0 : it->second;
}

}  // namespace kestrel::net
