#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "SdkFixture.h"
#include "platform/AudioMedia.h"
#include "platform/Device.h"
#include "platform/sdk/services/AmrCoder.h"
#include "platform/sdk/services/MediaOpener.h"

namespace kestrel::platform::sdk::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Builds a sine tone as 16-bit samples, low byte first, so the string is twice as long as the
// count: 1600 samples give 3200 bytes. Going through uint16_t keeps the shift well defined for
// negative values.
std::string Pcm(size_t samples) {
  std::string out;
  for (size_t i = 0; i < samples; ++i) {
    auto v = int16_t(9000 * std::sin(double(i) * 0.25));
    out.push_back(char(uint16_t(v) & 0xff));
    out.push_back(char(uint16_t(v) >> 8));
  }
  return out;
}

class Media : public SdkTest {
 protected:
  void SetUp() override {
    // GTEST_SKIP leaves SetUp at once and the test body does not run, so without the codec no
    // scripts are attached.
    if (!AmrCoder::Available()) GTEST_SKIP() << "no AMR codec in this build";
    AttachScripts();
    RecordCallbacks("MEDIA_PLAY");
    Run("answers = {}\n"
        "_vantelsdk.register_cb('ASYNC_CALL', function(id, text, data)\n"
        "  answers[#answers + 1] = {text = text, data = data}\n"
        "end)");
  }
  AudioMediaStandIn& Audio() { return *AudioMedia::StandIn(); }
  /// Calls a media function with callback id 1; the JSON answers that came back.
  json Call(const std::string& fn, const std::string& params = "{}") {
    // Emptying the table first keeps an earlier answer from being taken for this one. The Lua long
    // brackets let the JSON keep its quotes unescaped, but params must not contain "]]".
    Run("answers = {} _vantelsdk." + fn + "(1, [[" + params + "]])");
    DrainTicks();
    auto r = Run("local a = answers[#answers] if a then return a.text, a.data end");
    // No answer gives a null JSON value and leaves lastData_ as it was; an answer without data
    // clears it.
    if (r.empty() || r[0].IsNil()) return nullptr;
    lastData_ = r.size() > 1 && !r[1].IsNil() ? r[1].AsString() : "";
    return json::parse(r[0].AsString());
  }
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    // Directory iteration has no defined order, hence the sort before names are compared.
    for (const auto& e : fs::directory_iterator(MediaOpener::getRecordDir())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string lastData_;
};

TEST_F(Media, RecordingDeliversTheAmrFileAndPutsTheCategoryBack) {
  EXPECT_EQ(Call("media_stop_record"), (json{{"was_recording", false}, {"filesize", 0}}));
  EXPECT_EQ(Run("return _vantelsdk.media_record_dir()")[0].AsString(), MediaOpener::getRecordDir());
  std::string before = Device::Get().AudioCategory();

  EXPECT_EQ(Call("media_start_record", R"({"filename":"abc","sampling_rate":8000})"),
            (json{{"succ", true}, {"message", ""}}));
  EXPECT_EQ(Device::Get().AudioCategory(), "AVAudioSessionCategoryRecord");
  RecorderSettings s = Audio().lastSettings();
  EXPECT_EQ(s.format, "lpcm");
  EXPECT_EQ(s.sampleRate, 8000);
  EXPECT_EQ(s.bitDepth, 16);
  ASSERT_TRUE(Audio().Capture(Pcm(1600), 0.2));  // ten frames

  json info = Call("media_stop_record");
  // The AMR size is the 6-byte "#!AMR\n" header plus 32 bytes for each 20 ms frame: 1600 samples /
  // 160 = 10 frames, so 326 bytes.
  EXPECT_EQ(info, (json{{"was_recording", true}, {"filename", "abc.amr"}, {"filesize", 6 + 10 * 32}, {"format", "amr"}}));
  EXPECT_EQ(lastData_, kestrel::testing::TempDir::Read(MediaOpener::getRecordDir() + "/abc.amr"));
  EXPECT_EQ(lastData_.substr(0, 6), "#!AMR\n");
  EXPECT_EQ(Files(), (std::vector<std::string>{"abc.amr", "abc.wav"}));
  EXPECT_EQ(Device::Get().AudioCategory(), before);
  // The first stop ended the recording, so a second one answers as if none had been started.
  EXPECT_EQ(Call("media_stop_record"), (json{{"was_recording", false}, {"filesize", 0}}));

  // An empty recording gives no voice file: an empty name.
  Call("media_start_record", R"({"filename":"tiny"})");
  EXPECT_EQ(Call("media_stop_record"),
            (json{{"was_recording", true}, {"filename", ""}, {"filesize", 0}, {"format", "amr"}}));
  // Names that leave the folder and unknown formats are refused.
  EXPECT_EQ(Call("media_start_record", R"({"filename":"../out"})")["succ"], false);
  EXPECT_EQ(Call("media_start_record", R"({"format":"ogg"})")["succ"], false);
}

TEST_F(Media, TheDurationAndSizeLimitsEndARecording) {
  // The limit is in milliseconds: 100 ms at 8 kHz is 800 samples or 1600 bytes, half of what is
  // pushed. The .wav being exactly that long shows it holds bare samples without a header while
  // recording.
  Call("media_start_record", R"({"filename":"d","max_duration":100})");
  ASSERT_TRUE(Audio().Capture(Pcm(1600), 0.2));  // half of it fits
  EXPECT_FALSE(Audio().Capture(Pcm(1600), 0.2));  // the recording has ended
  EXPECT_EQ(fs::file_size(MediaOpener::getRecordDir() + "/d.wav"), 1600u);
  // A stop after the limit was hit still delivers the voice file, here with 800 / 160 = 5 frames.
  EXPECT_EQ(Call("media_stop_record")["filesize"], 6 + 5 * 32);

  // This limit counts bytes of the .wav file, so the 3200 captured bytes are cut at 1000.
  Call("media_start_record", R"({"filename":"s","max_filesize":1000})");
  Audio().Capture(Pcm(1600), 0.2);
  EXPECT_EQ(fs::file_size(MediaOpener::getRecordDir() + "/s.wav"), 1000u);
  EXPECT_FALSE(Audio().Capture(Pcm(10), 0.01));
}

TEST_F(Media, PlaybackDecodesAnnouncesItsEndAndStops) {
  std::string dir = MediaOpener::getRecordDir();
  // Write takes a path relative to the data folder, so the record folder is first expressed that
  // way.
  data_.Write((fs::path(dir).lexically_relative(data_.path()) / "v.amr").string(), *AmrCoder::encodeToAmr(Pcm(1600), 1, 16));
  data_.Write((fs::path(dir).lexically_relative(data_.path()) / "v.wav").string(), "old bytes");
  EXPECT_EQ(Call("media_start_play", R"({"filename":"v","audio_category":"AVAudioSessionCategoryAmbient"})"),
            (json{{"succ", true}, {"message", ""}}));
  EXPECT_EQ(Device::Get().AudioCategory(), "AVAudioSessionCategoryAmbient");
  std::string wav = kestrel::testing::TempDir::Read(dir + "/v.wav");
  // A 48-byte header, then 160 samples of 2 bytes for each frame: 48 + 3200 = 3248.
  EXPECT_EQ(wav.size(), 48u + 10 * 320);  // the decoded 8 kHz copy replaced it
  EXPECT_EQ(Audio().lastPlayedBytes(), wav);
  ASSERT_TRUE(Audio().FinishPlayback());
  DrainTicks();
  EXPECT_EQ(Got().back(), "MEDIA_PLAY|integer:1|s:{}");
  EXPECT_EQ(Device::Get().AudioCategory(), "AVAudioSessionCategorySoloAmbient");
  // The natural end does not clear the playing state; the first stop does, so it still answers
  // true.
  EXPECT_EQ(Call("media_stop_play"), (json{{"was_playing", true}}));
  EXPECT_EQ(Call("media_stop_play"), (json{{"was_playing", false}}));

  // Stopped by the scripts: no end announcement.
  Call("media_start_play", R"({"filename":"v"})");
  EXPECT_EQ(Call("media_stop_play"), (json{{"was_playing", true}}));
  EXPECT_FALSE(Audio().FinishPlayback());
  DrainTicks();
  auto lines = Got();
  // The single line is from the first playback, because Got() keeps all lines recorded so far.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "MEDIA_PLAY|integer:1|s:{}"), 1);

  json missing = Call("media_start_play", R"({"filename":"none"})");
  EXPECT_EQ(missing["succ"], false);
  EXPECT_NE(missing["message"].get<std::string>(), "");
}

TEST_F(Media, DeletingByNamePrefix) {
  std::string rel = fs::path(MediaOpener::getRecordDir()).lexically_relative(data_.path()).string();
  for (const char* f : {"abc.wav", "abc.amr", "abcd.amr", "x.m4a"}) data_.Write(rel + "/" + f, "1");
  // The match ends at the extension: "abc" takes abc.wav and abc.amr but leaves abcd.amr. The name
  // "*" takes everything that remains.
  EXPECT_EQ(Call("media_delete", R"({"filename":"abc"})"), (json{{"deleted_count", 2}}));
  EXPECT_EQ(Files(), (std::vector<std::string>{"abcd.amr", "x.m4a"}));
  EXPECT_EQ(Call("media_delete", R"({"filename":"*"})"), (json{{"deleted_count", 2}}));
  EXPECT_TRUE(Files().empty());
}

TEST_F(Media, TheLevelTracerSamplesOnlyARunningRecording) {
  std::vector<float> levels;
  auto tracer = std::make_shared<RecordVolumeTracer>(1, [&levels](float p) { levels.push_back(p); });
  // With no recording running the start has no effect, so the tracer has to be started again once
  // one runs.
  tracer->startTrace();
  EXPECT_FALSE(tracer->tracing());
  Call("media_start_record", R"({"filename":"t"})");
  tracer->startTrace();
  Advance(1.0);
  Advance(1.0);
  tracer->stopTrace();
  Advance(1.0);
  // One sample for each one-second step while tracing; the step after stopTrace adds none.
  EXPECT_EQ(levels.size(), 2u);
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
