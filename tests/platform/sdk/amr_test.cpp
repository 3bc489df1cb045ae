/*
 * Checks the AMR coder at two levels. The plain tests feed hand-built WAV, CAF and 3GP bytes to
 * the parsing functions and need no codec. The fixture tests run a synthetic tone through encoding
 * and decoding and are skipped where the codec is missing. Expected sizes follow from one rule: a
 * frame is 160 samples, so 320 bytes of 16-bit mono sound become 32 bytes of AMR and come back as
 * 320 bytes behind a 48-byte WAV header.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/sdk/services/AmrCoder.h"

namespace kestrel::platform::sdk {
namespace {

/// 16-bit little-endian mono samples of a tone with speech-like loudness.
std::string Tone(size_t samples, double amplitude = 12000, int channels = 1) {
  std::string out;
  for (size_t i = 0; i < samples; ++i) {
    // The fast sine is the tone, about 255 Hz at 8000 samples a second; the slow one swells and
    // fades it about four times a second.
    auto v = int16_t(amplitude * std::sin(double(i) * 0.2) * std::sin(double(i) * 0.003));
    for (int c = 0; c < channels; ++c) {
      // Going through uint16_t makes the shift work on the bit pattern, so -2 (0xFFFE) is stored
      // as FE, FF.
      out.push_back(char(uint16_t(v) & 0xff));
      out.push_back(char(uint16_t(v) >> 8));
    }
  }
  return out;
}

// memcpy allows any offset but takes the host's byte order, so the result is little-endian on a
// little-endian host. The caller must leave four bytes after the offset.
uint32_t Le32(const std::string& s, size_t at) {
  uint32_t v;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

int16_t Sample(const std::string& wav, size_t i) {
  int16_t v;
  std::memcpy(&v, wav.data() + AmrCoder::kWavHeaderBytes + 2 * i, 2);
  return v;
}

std::string Be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
// The declared size is a separate argument so that a test can make it disagree with the payload.
// The leading zero word is the upper half of a 64-bit size, which gives a 12-byte chunk header.
std::string Chunk(const std::string& type, const std::string& payload, uint32_t size) {
  return type + Be32(0) + Be32(size) + payload;
}

// Skipping in SetUp keeps the test body from running, so the bodies can dereference the coder's
// optional results.
class Amr : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!AmrCoder::Available()) GTEST_SKIP() << "no AMR codec in this build";
  }
};

TEST(AmrFormats, FrameSizesAndTheWavHeader) {
  // Types 0 to 7 are the speech modes, header byte included; 8 and 9 answer 0, which means there
  // is no frame to step over.
  const size_t sizes[] = {13, 14, 16, 18, 20, 21, 27, 32, 0, 0};
  for (int ft = 0; ft < 10; ++ft) EXPECT_EQ(AmrCoder::FrameBytes(ft), sizes[ft]) << ft;
  // Three frames hold 3 * 160 * 2 = 960 bytes. The format chunk is 20 bytes long, so the header is
  // 12 + 8 + 20 + 8 = 48, and the RIFF size leaves out its own first 8 bytes: 40 + 960.
  std::string h = AmrCoder::WavHeader(3);
  ASSERT_EQ(h.size(), 48u);
  EXPECT_EQ(h.substr(0, 4), "RIFF");
  EXPECT_EQ(Le32(h, 4), 40u + 960u);
  EXPECT_EQ(h.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le32(h, 16), 20u);
  EXPECT_EQ(Le32(h, 24), 8000u);
  EXPECT_EQ(Le32(h, 28), 16000u);
  EXPECT_EQ(h.substr(40, 4), "data");
  EXPECT_EQ(Le32(h, 44), 960u);
}

TEST(AmrFormats, ContainerSizesAreBoundedWithinTheData) {
  std::string desc = Chunk("desc", std::string(32, 'd'), 32), free = Chunk("free", "ff", 2);
  // The offsets add up to 8 + 44 + 14 + 12 + 4 = 82, which leaves the eight 's' bytes as samples.
  std::string good = "caff" + std::string(4, '\0') + desc + free + Chunk("data", "EDIT" + std::string(8, 's'), 12);
  // Samples start after the data chunk's header and its edit count.
  EXPECT_EQ(AmrCoder::CafSampleStart(good), 8 + desc.size() + free.size() + 16);
  struct Case {
    const char* what;
    std::string data;
  } refused[] = {
      {"no free chunk", "caff" + std::string(4, '\0') + desc + Chunk("data", "EDITssss", 8)},
      {"oversized desc", "caff" + std::string(4, '\0') + Chunk("desc", "short", 5000) + free},
      {"zero size", "caff" + std::string(4, '\0') + Chunk("desc", "", 0) + free},
      {"truncated data header", "caff" + std::string(4, '\0') + desc + free + "data" + Be32(0)},
      {"no edit count", "caff" + std::string(4, '\0') + desc + free + Chunk("data", "", 4)},
      {"not caf", "RIFF....WAVE"},
  };
  for (const auto& c : refused) EXPECT_EQ(AmrCoder::CafSampleStart(c.data), std::nullopt) << c.what;

  // Box sizes count their own 8-byte header, unlike the CAF chunks above: 20 for this box, 8 + 40
  // for the one with the frames.
  std::string ftyp = Be32(20) + "ftyp3gp4" + std::string(8, '\0');
  std::string frames(40, 'f');
  std::string gp = ftyp + Be32(8 + 40) + "mdat" + frames;
  ASSERT_GE(gp.size(), 50u);
  EXPECT_EQ(AmrCoder::ThreeGpFrames(gp), frames);
  std::string oversized = ftyp + Be32(5000) + "mdat" + frames;
  std::string undersized = ftyp + Be32(4) + "mdat" + frames;
  std::string farFirst = Be32(4000) + "ftyp3gp4" + std::string(50, '\0');
  // A box may neither reach past the data nor be smaller than its header. Cutting to 49 bytes
  // leaves 29 for a box that claims 48.
  for (const std::string& bad : {oversized, undersized, farFirst, gp.substr(0, 49)}) {
    EXPECT_EQ(AmrCoder::ThreeGpFrames(bad), std::nullopt);
  }
}

TEST_F(Amr, EncodingTakesWholeFramesOfEveryLayout) {
  // 320 samples make two frames behind the 6-byte file mark.
  std::string two = *AmrCoder::encodeToAmr(Tone(320), 1, 16);
  EXPECT_EQ(two.size(), 6u + 2 * 32);
  EXPECT_EQ(two.substr(0, 6), "#!AMR\n");
  EXPECT_EQ(uint8_t(two[6]), 0x3C);  // frame type 7 (12.2 kbit/s), quality bit set
  // 639 bytes are one whole frame and 319 bytes more; the incomplete rest is dropped, not padded.
  EXPECT_EQ(AmrCoder::encodeToAmr(Tone(320).substr(0, 639), 1, 16)->size(), 6u + 32);
  // Both channels alike give the mono signal; 8-bit bytes are samples times 128.
  EXPECT_EQ(AmrCoder::encodeToAmr(Tone(1600, 12000, 2), 2, 16), AmrCoder::encodeToAmr(Tone(1600), 1, 16));
  // The same signal is built in both widths. The largest byte, 228, becomes 29184 and still fits
  // 16 bits.
  std::string bytes8, as16;
  for (int i = 0; i < 1600; ++i) {
    auto b = uint8_t(128 + 100 * std::sin(i * 0.2));
    bytes8.push_back(char(b));
    int16_t v = int16_t(b * 128);
    as16.push_back(char(uint16_t(v) & 0xff));
    as16.push_back(char(uint16_t(v) >> 8));
  }
  // An 8-bit frame also needs 320 bytes left, so the tenth frame is not taken.
  EXPECT_EQ(AmrCoder::encodeToAmr(bytes8, 1, 8), AmrCoder::encodeToAmr(as16.substr(0, 9 * 320), 1, 16));
  // A CAF file's samples are encoded from after the edit count.
  std::string caf = "caff" + std::string(4, '\0') + Chunk("desc", std::string(32, 'd'), 32) + Chunk("free", "ffff", 4) +
        Chunk("data", "EDIT" + Tone(800), 4 + 1600);
  EXPECT_EQ(AmrCoder::encodeToAmr(caf, 1, 16), AmrCoder::encodeToAmr(Tone(800), 1, 16));

  // Each pair spoils one value, the channel count or the sample width, and keeps the other
  // acceptable.
  for (auto [channels, bits] : {std::pair{3, 16}, {1, 24}, {0, 16}, {2, 12}}) {
    EXPECT_EQ(AmrCoder::encodeToAmr(Tone(800), channels, bits), std::nullopt) << channels << "x" << bits;
  }
  EXPECT_EQ(AmrCoder::encodeToAmr("", 1, 16), std::nullopt);
  std::string headerOnly = caf.substr(0, caf.size() - 1600);
  EXPECT_EQ(AmrCoder::encodeToAmr(headerOnly, 1, 16), std::nullopt);  // the samples start at the end
}

TEST_F(Amr, AProducedFileDecodesToItsFrameCount) {
  std::string amr = *AmrCoder::encodeToAmr(Tone(8000), 1, 16);  // one second: 50 frames
  std::string wav = *AmrCoder::decodeToWav(amr, 1);
  EXPECT_EQ(wav.size(), 48u + 50 * 320);
  EXPECT_EQ(Le32(wav, 4), 40u + 50 * 320);
  // The file mark and one frame decode to 48 + 320 = 368 bytes, 360 of them counted by the RIFF
  // size.
  std::string one = *AmrCoder::decodeToWav(amr.substr(0, 6 + 32), 1);
  EXPECT_EQ(one.size(), 368u);
  EXPECT_EQ(Le32(one, 4), 360u);

  // Bytes between frames that are not the first frame's header byte are dropped.
  std::string damaged = amr.substr(0, 38) + "\x01\x02\x03" + amr.substr(38, 32);
  // The decoder skips the three stray bytes until it meets the header byte again, so both frames
  // survive and the result equals that of the undamaged 70-byte file.
  EXPECT_EQ(AmrCoder::decodeToWav(damaged, 1), AmrCoder::decodeToWav(amr.substr(0, 6 + 64), 1));
  // The same frames inside a 3GP box.
  std::string gp = std::string("\0\0\0\x14", 4) + "ftyp3gp4" + std::string(8, '\0') + Be32(8 + 320) + "mdat" +
                   amr.substr(6, 320);
  // The box holds ten bare frames without the file mark, so the decoder must find them through the
  // container.
  EXPECT_EQ(AmrCoder::decodeToWav(gp, 1)->size(), 48u + 10 * 320);

  // None of these holds one complete frame. '<' is 0x3C, a valid header byte with no frame body,
  // and 37 bytes are the file mark plus 31 of the 32 bytes needed.
  struct Case {
    const char* what;
    std::string data;
  } none[] = {{"empty", ""}, {"header only", "#!AMR\n"}, {"one byte", "#!AMR\n<"},
              {"frame type 8", "#!AMR\n" + std::string(1, char(8 << 3)) + std::string(40, 'x')},
              {"short first frame", amr.substr(0, 37)}, {"not amr", "plain text that is no sound at all......."}};
  for (const auto& c : none) EXPECT_EQ(AmrCoder::decodeToWav(c.data, 1), std::nullopt) << c.what;
}

TEST_F(Amr, TheVolumeMultiplierScalesAndClamps) {
  std::string amr = *AmrCoder::encodeToAmr(Tone(1600, 20000), 1, 16);
  std::string plain = *AmrCoder::decodeToWav(amr, 1);
  // A multiplier of 0 does not silence the sound; it gives the same output as 1.
  EXPECT_EQ(*AmrCoder::decodeToWav(amr, 0), plain);
  std::string loud = *AmrCoder::decodeToWav(amr, 3);
  ASSERT_EQ(loud.size(), plain.size());
  int clamped = 0;
  for (size_t i = 0; i < (plain.size() - 48) / 2; ++i) {
    // The product is formed as int so that 3 * 12000 = 36000 is cut to 32767 instead of wrapping
    // around.
    int expected = std::clamp(3 * int(Sample(plain, i)), -32768, 32767);
    ASSERT_EQ(Sample(loud, i), expected) << i;
    clamped += expected == 32767 || expected == -32768;
  }
  // Guards the test itself: without a clamped sample the loop would have proved the scaling alone.
  EXPECT_GT(clamped, 0);
}

}  // namespace
}  // namespace kestrel::platform::sdk
