#pragma once
// The voice chat SDK behind one interface: a session for the room's channel,
// the local speaker and microphone, and a mute per remote player.
//
// No voice SDK runs on this machine: the stand-in installed by default records
// every call in order and keeps the state the calls leave (session running,
// speaker and microphone on, muted players). Calls may come from any thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kestrel::platform {

class IVoiceChat {
 public:
  virtual ~IVoiceChat() = default;
  virtual void StartSession() = 0;
  virtual void StopSession() = 0;
  virtual void SetSpeaker(bool on) = 0;
  virtual void SetMicrophone(bool on) = 0;
  virtual void SetPlayerMuted(int64_t playerId, bool muted) = 0;
};

class VoiceChatStandIn final : public IVoiceChat {
 public:
  void StartSession() override;
  void StopSession() override;
  void SetSpeaker(bool on) override;
  void SetMicrophone(bool on) override;
  void SetPlayerMuted(int64_t playerId, bool muted) override;

  /// Every call as text, in order: "start", "stop", "speaker on", "mic off",
  /// "mute 42", "unmute 42".
  std::vector<std::string> calls() const;
  bool sessionRunning() const;
  bool speakerOn() const;
  bool microphoneOn() const;
  bool IsMuted(int64_t playerId) const;
  void Clear();

 private:
  void Record(std::string call);
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  bool session_ = false;
  bool speaker_ = false;
  bool microphone_ = false;
  std::set<int64_t> muted_;
};

class VoiceChat {
 public:
  /// The installed SDK (the stand-in unless another was installed).
  static IVoiceChat& Get();
  static std::shared_ptr<IVoiceChat> Shared();
  /// Installs an SDK; null puts a fresh stand-in back.
  static void Install(std::shared_ptr<IVoiceChat> sdk);
  /// The installed SDK when it is the stand-in, else null.
  static VoiceChatStandIn* StandIn();
};

/// Facts of the device the platform layer reports. Here no mobile device is
/// present: the generation is 0 (unknown) unless a host or test sets one.
class DeviceInfo {
 public:
  static int Generation();
  static void SetGeneration(int generation);
};

}  // namespace kestrel::platform
