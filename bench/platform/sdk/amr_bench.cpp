// Sixty seconds of speech-like sound (8 kHz, 16-bit mono) converted to AMR
// and back, each beside the bare codec calls over the same frames.
#include <benchmark/benchmark.h>

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/sdk/services/AmrCoder.h"

namespace {

using kestrel::platform::sdk::AmrCoder;

// 60 s at 8000 samples a second is 480,000 samples, or 960,000 bytes, which divides exactly into
// 3,000 frames of 160 samples, so no partial frame is left over.
constexpr size_t kSamples = 60 * 8000;

const std::string& Speech() {
  static const std::string pcm = [] {
    std::string out;
    for (size_t i = 0; i < kSamples; ++i) {
      // The two terms peak at 10000 and 3000, so the sum stays within 13000 either way and the
      // cast to int16_t cannot overflow.
      auto v = int16_t(10000 * std::sin(double(i) * 0.21) * std::sin(double(i) * 0.0031) +
                       3000 * std::sin(double(i) * 0.77));
      // Low byte first: -2 becomes 0xfe, 0xff. The encode baseline copies these bytes straight
      // into shorts, which gives the same samples on a little-endian host.
      out.push_back(char(uint16_t(v) & 0xff));
      out.push_back(char(uint16_t(v) >> 8));
    }
    return out;
  }();
  return pcm;
}

void AmrEncode(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(AmrCoder::encodeToAmr(Speech(), 1, 16));
}

void AmrEncode_Baseline(benchmark::State& state) {
  const std::string& pcm = Speech();
  for (auto _ : state) {
    void* enc = Encoder_Interface_init(0);
    std::string out = "#!AMR\n";
    short frame[160];
    unsigned char packed[64];
    // One frame is 160 samples of two bytes, 320 in all; the bound would drop a shorter tail
    // rather than read past the end.
    for (size_t at = 0; at + 320 <= pcm.size(); at += 320) {
      std::memcpy(frame, pcm.data() + at, 320);
      int n = Encoder_Interface_Encode(enc, MR122, frame, packed, 0);
      out.append(reinterpret_cast<char*>(packed), size_t(n));
    }
    Encoder_Interface_exit(enc);
    benchmark::DoNotOptimize(out);
  }
}

void AmrDecode(benchmark::State& state) {
  std::string amr = *AmrCoder::encodeToAmr(Speech(), 1, 16);
  for (auto _ : state) benchmark::DoNotOptimize(AmrCoder::decodeToWav(amr, 1));
}

void AmrDecode_Baseline(benchmark::State& state) {
  std::string amr = *AmrCoder::encodeToAmr(Speech(), 1, 16);
  for (auto _ : state) {
    void* dec = Decoder_Interface_init();
    std::string out;
    short pcm[160];
    // Decoding starts past the 6-byte "#!AMR\n" header and steps by 32, the size of an MR122 frame
    // (one header byte and 31 of speech), so the stride holds for that mode alone.
    for (size_t at = 6; at + 32 <= amr.size(); at += 32) {
      Decoder_Interface_Decode(dec, reinterpret_cast<const unsigned char*>(amr.data() + at), pcm, 0);
      out.append(reinterpret_cast<char*>(pcm), 320);
    }
    Decoder_Interface_exit(dec);
    benchmark::DoNotOptimize(out);
  }
}

BENCHMARK(AmrEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(AmrEncode_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(AmrDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(AmrDecode_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
