/*
 * Converts recorded sound between raw samples and AMR frames in memory, with the container
 * handling kept apart from the codec calls. Encoding finds where the samples start, reduces 160
 * samples at a time to 16-bit mono and appends each packed frame after the magic. Decoding first
 * brings 3GP input into plain AMR form, then expands frame by frame and puts a WAV header in front
 * once the frame count is known. The container helpers compile in every build; without
 * KESTREL_HAVE_AMRNB both conversions end with no result after their input checks.
 */
#include "platform/sdk/services/AmrCoder.h"

#include <algorithm>
#include <array>
#include <memory>

#include "platform/sdk/core/SdkBundle.h"

#ifdef KESTREL_HAVE_AMRNB
#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>
#endif

namespace kestrel::platform::sdk {

namespace {

// Does no bounds check: the caller must have made sure that four bytes are there from `at`. The
// uint8_t casts keep bytes of 0x80 and above from sign-extending into the higher ones.
uint32_t BigEndian32(std::string_view d, size_t at) {
  return (uint32_t(uint8_t(d[at])) << 24) | (uint32_t(uint8_t(d[at + 1])) << 16) | (uint32_t(uint8_t(d[at + 2])) << 8) |
         uint32_t(uint8_t(d[at + 3]));
}

void Put16(std::string& out, uint16_t v) {
  out.push_back(char(v & 0xff));
  out.push_back(char(v >> 8));
}

void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

/// 160 mono 16-bit samples from one input frame.
void PrepareFrame(const uint8_t* in, int channels, int bits, int16_t* out) {
  for (int i = 0; i < AmrCoder::kSamplesPerFrame; ++i) {
    if (bits == 8) {
      out[i] = int16_t(in[i * channels] * 128);
    } else if (channels == 1) {
      out[i] = int16_t(uint16_t(in[2 * i]) | (uint16_t(in[2 * i + 1]) << 8));
    } else {
      // The sum is taken in 32 bits because two samples can exceed 16: 30000 and 20000 add up to
      // 50000, and the halved 25000 fits again.
      auto a = int16_t(uint16_t(in[4 * i]) | (uint16_t(in[4 * i + 1]) << 8));
      auto b = int16_t(uint16_t(in[4 * i + 2]) | (uint16_t(in[4 * i + 3]) << 8));
      out[i] = int16_t((int32_t(a) + int32_t(b)) >> 1);
    }
  }
}

}  // namespace

bool AmrCoder::Available() {
#ifdef KESTREL_HAVE_AMRNB
  return true;
#else
  return false;
#endif
}

size_t AmrCoder::FrameBytes(int frameType) {
  static constexpr std::array<int, 8> kRates = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};
  if (frameType < 0 || frameType >= int(kRates.size())) return 0;
  // Bits per second over 50 frames and 8 bits, rounded to the nearest byte, plus the header byte.
  // Type 7: 12200 / 50 / 8 = 30.5, rounded to 31, gives 32; type 0: 11.875 gives 12 + 1 = 13.
  return size_t(double(kRates[frameType]) / 50.0 / 8.0 + 0.5) + 1;
}

// Accepts just one chunk layout: desc, free, data, in that order and each with a non-zero size.
// Any other sequence gives nothing, and encodeToAmr then takes the input as raw PCM from offset 0.
std::optional<size_t> AmrCoder::CafSampleStart(std::string_view data) {
  if (data.size() < 8 || data.substr(0, 4) != "caff") return std::nullopt;
  static constexpr std::array<std::string_view, 3> kOrder = {"desc", "free", "data"};
  size_t at = 8;
  for (size_t i = 0; i < kOrder.size(); ++i) {
    if (data.size() - at < 12) return std::nullopt;
    uint32_t size = BigEndian32(data, at + 8);  // the low half of the 64-bit size
    if (data.substr(at, 4) != kOrder[i] || size == 0) return std::nullopt;
    if (kOrder[i] == "data") {
      // The samples follow the chunk header and its 4-byte edit count.
      if (data.size() - at < 16) return std::nullopt;
      return at + 16;
    }
    // Keeps `at` within the data, so the unsigned subtractions of the next round can't wrap. With
    // a desc chunk of 32 bytes, `at` goes from 8 to 8 + 12 + 32 = 52.
    if (data.size() - at - 12 < size) return std::nullopt;
    at += 12 + size;
  }
  return std::nullopt;
}

std::optional<std::string_view> AmrCoder::ThreeGpFrames(std::string_view data) {
  if (data.size() < 50 || data.substr(4, 4) != "ftyp") return std::nullopt;
  // The first box's size, rounded down to a multiple of 4 and at least 16, is where the second box
  // begins. With sizes 24 and 40 the result is the 32 bytes from offset 32, a view into the
  // caller's data.
  size_t next = std::max<size_t>(16, BigEndian32(data, 0) & ~3u);
  if (next > data.size() || data.size() - next < 8) return std::nullopt;
  uint32_t box = BigEndian32(data, next);
  if (box < 8 || data.size() - next < box) return std::nullopt;
  return data.substr(next + 8, box - 8);
}

std::string AmrCoder::WavHeader(uint32_t frames) {
  uint32_t bytes = frames * kSamplesPerFrame * 2;
  std::string h;
  h.reserve(kWavHeaderBytes);
  h += "RIFF";
  // The RIFF size leaves out its own 8 bytes: 48 + bytes - 8. One frame has 320 sample bytes, so
  // this field holds 360. The total of 48 comes from a 20-byte fmt chunk, whose last 4 bytes are
  // the zero written below.
  Put32(h, 40 + bytes);
  h += "WAVEfmt ";
  Put32(h, 20);
  Put16(h, 1);
  Put16(h, 1);
  Put32(h, 8000);
  Put32(h, 16000);
  Put16(h, 2);
  Put16(h, 16);
  Put32(h, 0);
  h += "data";
  Put32(h, bytes);
  return h;
}

std::optional<std::string> AmrCoder::encodeToAmr(std::string_view data, int channels, int bitsPerSample) {
  if (data.empty()) return std::nullopt;
  if ((channels != 1 && channels != 2) || (bitsPerSample != 8 && bitsPerSample != 16)) {
    SdkLogError("encodeToAmr: unsupported " + std::to_string(channels) + " channels of " +
                std::to_string(bitsPerSample) + " bits");
    return std::nullopt;
  }
  size_t start = CafSampleStart(data).value_or(0);
  if (start >= data.size()) return std::nullopt;
#ifdef KESTREL_HAVE_AMRNB
  std::unique_ptr<void, void (*)(void*)> enc(Encoder_Interface_init(0), &Encoder_Interface_exit);
  if (!enc) return std::nullopt;
  const size_t frame = size_t(channels) * size_t(bitsPerSample / 8) * kSamplesPerFrame;
  std::string out(kMagic);
  int16_t speech[kSamplesPerFrame];
  unsigned char packed[64];
  const auto* p = reinterpret_cast<const uint8_t*>(data.data());
  // `at` moves on only when a whole frame was left, so the subtraction can't wrap. A remainder too
  // short for the condition is dropped, and input without one full frame yields the magic alone.
  for (size_t at = start; data.size() - at >= 320 && data.size() - at >= frame; at += frame) {
    PrepareFrame(p + at, channels, bitsPerSample, speech);
    int n = Encoder_Interface_Encode(enc.get(), MR122, speech, packed, 0);
    if (n > 0) out.append(reinterpret_cast<const char*>(packed), size_t(n));
  }
  return out;
#else
  return std::nullopt;
#endif
}

std::optional<std::string> AmrCoder::decodeToWav(std::string_view data, int volumeMultiplier) {
  if (data.empty()) return std::nullopt;
  // Must live as long as `data`, which is pointed at this string when the frames come out of a 3GP
  // file.
  std::string cut;
  if (data.substr(0, kMagic.size()) != kMagic) {
    if (std::optional<std::string_view> frames = ThreeGpFrames(data)) {
      cut = std::string(kMagic) + std::string(*frames);
      data = cut;
    } else {
      SdkLog("not android 3gp");
    }
  }
  if (data.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  size_t at = kMagic.size();
  if (data.size() < at + 2) return std::nullopt;  // a header byte and at least one more
  const char h = data[at];
  // The frame type sits in bits 3 to 6 of the header byte: 0x3C & 0x78 is 0x38, shifted by 3 gives
  // type 7, so 32 bytes.
  const size_t frameBytes = FrameBytes((uint8_t(h) & 0x78) >> 3);
  if (frameBytes == 0 || data.size() - at < frameBytes) return std::nullopt;  // no first frame: no WAV
#ifdef KESTREL_HAVE_AMRNB
  std::unique_ptr<void, void (*)(void*)> dec(Decoder_Interface_init(), &Decoder_Interface_exit);
  if (!dec) return std::nullopt;
  std::string samples;
  int16_t pcm[kSamplesPerFrame];
  uint32_t count = 0;
  while (true) {
    Decoder_Interface_Decode(dec.get(), reinterpret_cast<const unsigned char*>(data.data() + at), pcm, 0);
    for (int16_t s : pcm) {
      int32_t v = s;
      // Multiplied in 64 bits and clamped, so loud samples saturate instead of wrapping: 20000
      // times 2 becomes 32767. Multipliers below 2 leave the sample unchanged.
      if (volumeMultiplier >= 2) v = int32_t(std::clamp<int64_t>(int64_t(v) * volumeMultiplier, -32768, 32767));
      Put16(samples, uint16_t(int16_t(v)));
    }
    ++count;
    // The next frame begins at the next byte equal to the first frame's header, searched from the
    // end of this one; bytes in between are skipped. The loop ends when no such byte or no full
    // frame remains, so each decode call has `frameBytes` readable bytes.
    size_t next = data.find(h, at + frameBytes);
    if (next == std::string_view::npos || data.size() - next < frameBytes) break;
    at = next;
  }
  SdkLog("volumeMultiplier = " + std::to_string(volumeMultiplier));
  SdkLog("frame = " + std::to_string(count));
  return WavHeader(count) + samples;
#else
  (void)volumeMultiplier;
  return std::nullopt;
#endif
}

}  // namespace kestrel::platform::sdk
