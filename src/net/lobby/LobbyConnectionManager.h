#pragma once
// The module that owns the client's lobby connection: builds framed packets
// and numbers the requests that expect an answer (12, 14, ... after Init),
// sends a keep-alive (tag 101) every 2 s, closes a connection that stays
// silent too long, and each frame drains received packets: unpack, header,
// body as the response type of the remembered session or as the request type
// of the header's tag, then EventMessenger::Broadcast<TaggedMessage*>(tag, m).
// Listeners copy what they keep: the message object is reused.
//
// Main thread only. Real time comes from a settable time source (the
// engine's real time since start-up by default), so tests drive it exactly.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/Callback.h"
#include "core/IModule.h"
#include "core/Singleton.h"
#include "net/lobby/LobbyConnection.h"
#include "net/lobby/PacketBuffer.h"

namespace kestrel::net {

class TaggedMessage;
class TaggedStream;

class LobbyConnectionManager final : public ModuleBase, public Singleton<LobbyConnectionManager> {
  friend class Singleton<LobbyConnectionManager>;

 public:
  static constexpr int FrameHeaderSize = 2;
  static constexpr int MaxPacketSize = 65535 - FrameHeaderSize;
  static constexpr int LengthPrefixSize = 2;
  static constexpr double ReceiveTimeout = 9.0;
  static constexpr double ReceiveTimeoutInBattle = 15.0;
  static constexpr double ReceiveTimeoutPaused = 40.0;
  static constexpr double KeepAliveInterval = 2.0;
  static constexpr int KeepAliveTag = 101;
  static constexpr int FirstSession = 10;  // the counter after Init; the first request gets 12

  using TimeSource = std::function<double()>;

  engine::EnumeratorPtr Init() override;
  void Release() override;
  /// Receive timeout, then the drains of the primary and secondary connections.
  void Update() override;
  /// The keep-alive clock.
  void LateUpdate() override;

  // Connection control.
  void Connect(const std::string& host, int port);
  void Reconnect();
  void ConnectQuietly(const std::string& host, int port);
  void ReconnectQuietly();
  void Close();
  void CloseSecondary();
  /// The address Reconnect goes to, set without connecting.
  void SetHost(std::string host, int port) {
    host_ = std::move(host);
    port_ = port;
  }
  void ClearHost() { host_.clear(); }
  bool HasHost() const { return !host_.empty(); }
  bool IsConnected() const { return primary_ && primary_->State() == 2; }

  /// A framed packet of the header (tag, session) and the body (may be null);
  /// null after Release. Raises std::length_error for a packet over the frame
  /// limit and TaggedFormatError for an unencodable body.
  PacketBufferPtr BuildPacket(int tag, TaggedMessage* body);
  /// Sends at once when connected and tag > 0; returns whether it was handed to the socket.
  bool SendNow(int tag, TaggedMessage* body);
  void SendKeepAlive();
  /// Decodes and broadcasts one packet. Bad data (packing, header, body, an
  /// oversize unpacked packet) is logged and gives false; every pooled object
  /// goes back either way.
  bool ProcessPacket(const PacketBuffer& packet);
  void CheckReceiveTimeout();
  void OnKeepAliveResponse(TaggedMessage* const& message);
  void OnApplicationPause(const bool& paused);

  int GetSessionTag(int session) const;
  int64_t GetTimeValue() const { return timeValue_; }
  void SetTimeValue(int64_t value) { timeValue_ = value; }
  bool GetStrictTimeouts() const { return strictTimeouts_; }
  void SetStrictTimeouts(bool strict) { strictTimeouts_ = strict; }
  bool IsPaused() const { return paused_; }
  /// Whether a battle is running (the battle session sets it); the battle
  /// watchdog's limit is 10 s while it is, 50 s otherwise.
  bool IsBattleRunning() const { return battleRunning_; }
  void SetBattleRunning(bool running) { battleRunning_ = running; }
  int SessionCounter() const { return sessionCounter_; }
  const PacketBuffer* KeepAlivePacket() const { return keepAlive_.get(); }
  const std::string& Host() const { return host_; }
  int Port() const { return port_; }

  LobbyConnection* Primary() { return primary_.get(); }
  LobbyConnection* Secondary() { return secondary_.get(); }

  // Hooks filled by higher layers (or tests).
  /// Real time in seconds; null restores the engine's real time.
  static void SetTimeSource(TimeSource source);
  static double Now();
  /// Whether the battle login stage is above 1 (the longer receive timeout applies).
  void SetBattleLoggedInSource(std::function<bool()> source) { battleLoggedIn_ = std::move(source); }
  /// Told the real time of every keep-alive send (the latency tracker).
  void SetKeepAliveSentHook(std::function<void(double)> hook) { keepAliveSent_ = std::move(hook); }

 private:
  LobbyConnectionManager();
  ~LobbyConnectionManager() override;

  std::unique_ptr<LobbyConnection> primary_;
  std::unique_ptr<LobbyConnection> secondary_;
  int sessionCounter_ = FirstSession;
  std::unordered_map<int, int> sessions_;
  double lastKeepAliveTime_ = 0;
  PacketBufferPtr keepAlive_;
  std::unique_ptr<TaggedStream> stream_;
  double lastReceiveTime_ = 0;
  bool paused_ = false;
  bool battleRunning_ = false;
  int64_t timeValue_ = 0;
  bool strictTimeouts_ = true;
  std::string host_;
  int port_ = 0;

  std::function<bool()> battleLoggedIn_;
  std::function<void(double)> keepAliveSent_;
  Callback<TaggedMessage*> keepAliveListener_;
  Callback<bool> pauseListener_;
  bool listening_ = false;
};

}  // namespace kestrel::net
