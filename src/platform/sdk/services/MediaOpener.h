#pragma once
// Short voice messages: recorded from the microphone into the documents'
// "records" folder, converted to AMR and handed to the scripts; played back
// after conversion to WAV; deleted by name prefix. One recording and one
// playback at a time, on the scripts' thread. Every operation answers once
// with a result object; a playback that ends by itself is announced through
// its finish function. The audio session category in use before a start is
// put back when the recording or playback ends.
//
// The recording options "max_duration" (ms, default 180000) and
// "max_filesize" (bytes, default 5242880) end the recording when reached.
// File names with a folder separator (or "." and "..") are refused.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/sdk/core/SdkScriptModule.h"

namespace kestrel::platform::sdk {

class MediaOpener {
 public:
  /// The result object, and the file bytes of a stopped recording.
  using Completion = std::function<void(const nlohmann::json& result, const std::optional<std::string>& data)>;

  static void startRecord(const std::string& params, Completion done);
  static void stopRecord(const std::string& params, Completion done);
  static void startPlay(const std::string& params, Completion done, std::function<void()> finished);
  static void stopPlay(const std::string& params, Completion done);
  static void deleteFiles(const std::string& params, Completion done);
  /// The record folder, created when missing.
  static std::string getRecordDir();

  static bool convertWavToAmr(const std::string& wavPath, const std::string& amrPath);
  static bool convertAmrToWav(const std::string& amrPath, const std::string& wavPath, int volumeMultiplier);

  /// Drops the recorder, the player and what they remembered (tests).
  static void Reset();
};

/// The player's delegate: turns the end of a playback into its finish function.
struct SDKPlayerCallback {
  std::function<void()> callback;
  /// Whatever the success flag: the playback category goes back, then the function runs.
  void audioPlayerDidFinishPlaying(bool successfully);
};

/// Samples the running recording's level every `period` seconds on the main
/// task queue and hands the peak power (decibels) to its function.
class RecordVolumeTracer : public std::enable_shared_from_this<RecordVolumeTracer> {
 public:
  RecordVolumeTracer(int period, std::function<void(float peakPower)> callback);
  /// Nothing unless a recording exists.
  void startTrace();
  void stopTrace();
  void call();
  bool tracing() const { return tracing_; }

 private:
  void Schedule();
  int period_;
  std::function<void(float)> callback_;
  bool tracing_ = false;
  uint64_t generation_ = 0;
};

std::vector<SdkFunctionRow> MediaSdkFunctions();

}  // namespace kestrel::platform::sdk
