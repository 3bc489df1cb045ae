// The voice converter on any bytes (voice files come from other players):
// the first byte picks decoding (AMR or 3GP to WAV, its value the volume
// multiplier) or encoding (PCM or CAF to AMR, its bits the channel count and
// sample width). Every result is well formed: a WAV is its header plus whole
// frames, an AMR file its magic plus whole 32-byte frames.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sdk/services/AmrCoder.h"

using kestrel::platform::sdk::AmrCoder;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    if (auto wav = AmrCoder::decodeToWav(input, int(data[0] >> 1) - 8)) {
      if (wav->size() < AmrCoder::kWavHeaderBytes || (wav->size() - AmrCoder::kWavHeaderBytes) % 320 != 0) std::abort();
      uint32_t frames = uint32_t((wav->size() - AmrCoder::kWavHeaderBytes) / 320);
      if (wav->compare(0, AmrCoder::kWavHeaderBytes, AmrCoder::WavHeader(frames)) != 0) std::abort();
    }
  } else {
    int channels = (data[0] >> 1) & 3, bits = (data[0] & 8) ? 16 : 8;
    if (auto amr = AmrCoder::encodeToAmr(input, channels, bits)) {
      if (amr->compare(0, AmrCoder::kMagic.size(), AmrCoder::kMagic) != 0 || (amr->size() - 6) % 32 != 0) std::abort();
    }
  }
  return 0;
}
