#pragma once
// The audio recorder and player of voice messages. No microphone or speaker
// is here: the stand-in recorder writes to its file the PCM the test gives it
// (stopping by itself at its duration or size limit), and the stand-in player
// reads its file when created and plays until the test ends it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ServiceSlot.h"

namespace kestrel::platform {

struct RecorderSettings {
  double sampleRate = 44100;
  int channels = 1;
  std::string format;  ///< four letters: "lpcm" (linear PCM) or "aac "
  int bitDepth = 16;
  bool floatSamples = false, bigEndian = false, interleaved = true;
  int encoderQuality = 0;  ///< 0 minimum
};

class IAudioRecorder {
 public:
  virtual ~IAudioRecorder() = default;
  virtual void SetMetering(bool on) = 0;
  virtual bool Prepare() = 0;
  /// Records until stopped or until `maxSeconds` or `maxBytes` of file is reached.
  virtual bool Record(double maxSeconds, uint64_t maxBytes) = 0;
  virtual void Stop() = 0;
  virtual bool IsRecording() const = 0;
  virtual void UpdateMeters() = 0;
  /// Decibels, 0 the loudest.
  virtual float PeakPower(int channel) const = 0;
};

class IAudioPlayer {
 public:
  virtual ~IAudioPlayer() = default;
  /// Called once when the playback ends by itself; an empty function removes it.
  virtual void SetFinishHandler(std::function<void(bool successfully)> finished) = 0;
  virtual bool Prepare() = 0;
  virtual bool Play() = 0;
  virtual void Stop() = 0;
  virtual bool IsPlaying() const = 0;
};

class IAudioMedia {
 public:
  virtual ~IAudioMedia() = default;
  /// Null and the platform's description in `error` when it cannot record there.
  virtual std::shared_ptr<IAudioRecorder> CreateRecorder(const std::filesystem::path& file,
                                                         const RecorderSettings& settings, std::string* error) = 0;
  virtual std::shared_ptr<IAudioPlayer> CreatePlayer(const std::filesystem::path& file, std::string* error) = 0;
};

class AudioMediaStandIn final : public IAudioMedia {
 public:
  class Recorder;
  class Player;

  std::shared_ptr<IAudioRecorder> CreateRecorder(const std::filesystem::path& file, const RecorderSettings& settings,
                                                 std::string* error) override;
  std::shared_ptr<IAudioPlayer> CreatePlayer(const std::filesystem::path& file, std::string* error) override;

  /// The running recording takes these bytes as `seconds` of sound; false when none runs.
  bool Capture(const std::string& bytes, double seconds);
  /// Whether a recording is running now.
  bool IsRecording() const;
  /// The playing file reaches its end; false when nothing plays.
  bool FinishPlayback();
  /// The settings of the last recorder made; the bytes the last player read.
  RecorderSettings lastSettings() const;
  std::string lastPlayedBytes() const;
  std::filesystem::path lastPlayedFile() const;

 private:
  mutable std::mutex mutex_;
  std::weak_ptr<Recorder> recorder_;
  std::weak_ptr<Player> player_;
  RecorderSettings settings_;
  std::string played_;
  std::filesystem::path playedFile_;
};

using AudioMedia = ServiceSlot<IAudioMedia, AudioMediaStandIn>;

}  // namespace kestrel::platform
