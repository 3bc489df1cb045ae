#pragma once
// Voice messages as AMR-NB files (8 kHz, 20 ms frames, 12.2 kbit/s) and back
// to 16-bit mono WAV. Encoding takes raw PCM or a CAF file's samples;
// decoding takes an AMR file or the 3GP container other devices record, from
// which it cuts the AMR frames. Every container size is bounded within the
// data; data that fails the bound is not of that container. Unusable input
// gives no result, and the caller writes no file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel::platform::sdk {

class AmrCoder {
 public:
  static constexpr std::string_view kMagic = "#!AMR\n";
  static constexpr int kSamplesPerFrame = 160;
  static constexpr size_t kWavHeaderBytes = 48;

  /// Whether the codec is part of this build.
  static bool Available();
  /// PCM (or a CAF file) of 1 or 2 channels of 8 or 16 bits to an AMR file.
  static std::optional<std::string> encodeToAmr(std::string_view data, int channels, int bitsPerSample);
  /// An AMR or 3GP file to a WAV file; a multiplier of 2 or more scales every sample.
  static std::optional<std::string> decodeToWav(std::string_view data, int volumeMultiplier);

  /// A frame's bytes (header included) by frame type; 0 for types 8 and above.
  static size_t FrameBytes(int frameType);
  /// Where a CAF file's samples start; nothing when the data is not such a file.
  static std::optional<size_t> CafSampleStart(std::string_view data);
  /// The AMR frames a 3GP file carries in its second box; nothing when it is not one.
  static std::optional<std::string_view> ThreeGpFrames(std::string_view data);
  /// The 48-byte header of a WAV file of `frames` decoded frames.
  static std::string WavHeader(uint32_t frames);
};

}  // namespace kestrel::platform::sdk
