#include "platform/sdk/services/MediaOpener.h"

#include <lua.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/TaskQueue.h"
#include "platform/AudioMedia.h"
#include "platform/Device.h"
#include "platform/sdk/core/LuaCallbackQueue.h"
#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/SdkJson.h"
#include "platform/sdk/services/AmrCoder.h"
#include "platform/sdk/services/KeychainFiles.h"

namespace kestrel::platform::sdk {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr const char* kRecordCategory = "AVAudioSessionCategoryRecord";
constexpr const char* kPlaybackCategory = "AVAudioSessionCategoryPlayback";
constexpr int64_t kDefaultMaxDurationMs = 180000;
constexpr int64_t kDefaultMaxFileSize = 5242880;

struct RecordOptions {
  std::string filename = "noname", format = "amr";
  int channels = 1, bits = 16, rate = 44100;
};

struct MediaState {
  std::shared_ptr<IAudioRecorder> recorder;
  RecordOptions record;
  std::optional<std::string> recordCategory;
  std::shared_ptr<IAudioPlayer> player;
  std::shared_ptr<SDKPlayerCallback> playerCallback;  ///< the player's delegate
  std::string playFilename, playFormat;
  std::optional<std::string> playCategory;
};

MediaState& S() {
  static auto* state = new MediaState();
  return *state;
}

json Dict(const std::string& text) { return ParseOptions(text); }

std::string OptString(const json& d, const char* key, const std::string& fallback) {
  auto it = d.find(key);
  return it != d.end() && it->is_string() ? it->get<std::string>() : fallback;
}

int64_t OptInt(const json& d, const char* key, int64_t fallback) {
  auto it = d.find(key);
  if (it == d.end()) return fallback;
  if (it->is_number_integer() || it->is_number_unsigned()) return it->get<int64_t>();
  if (it->is_number_float()) return int64_t(std::clamp(it->get<double>(), -2147483648.0, 2147483647.0));
  if (it->is_string()) {
    try {
      return std::stoll(it->get<std::string>());
    } catch (const std::exception&) {
    }
  }
  return fallback;
}

bool SafeName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::string PathOf(const std::string& name, const char* extension) {
  return MediaOpener::getRecordDir() + "/" + name + "." + extension;
}

std::optional<std::string> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WriteAtomically(const std::string& path, const std::string& bytes) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) fs::remove(tmp, ec);
  return !ec;
}

json Failure(const std::string& message) { return json{{"succ", false}, {"message", message}}; }

/// Sets a session category; the platform's description when it refuses.
std::optional<std::string> SwitchCategory(std::optional<std::string>& remember, const std::string& category) {
  IDevice& device = Device::Get();
  remember = device.AudioCategory();
  if (!device.SetAudioCategory(category)) {
    return "The operation couldn't be completed. (audio session category " + category + " refused)";
  }
  device.SetAudioActive(true);
  return std::nullopt;
}

void RestoreCategory(std::optional<std::string>& remembered) {
  if (!remembered) return;
  IDevice& device = Device::Get();
  device.SetAudioCategory(*remembered);
  device.SetAudioActive(true);
  remembered.reset();
}

}  // namespace

std::string MediaOpener::getRecordDir() {
  std::string dir = DocumentsFolder() + "/records";
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) fs::create_directories(dir, ec);
  return dir;
}

bool MediaOpener::convertWavToAmr(const std::string& wavPath, const std::string& amrPath) {
  std::optional<std::string> wav = ReadAll(wavPath);
  if (!wav) return false;
  std::optional<std::string> amr = AmrCoder::encodeToAmr(*wav, S().record.channels, S().record.bits);
  return amr && WriteAtomically(amrPath, *amr);
}

bool MediaOpener::convertAmrToWav(const std::string& amrPath, const std::string& wavPath, int volumeMultiplier) {
  std::optional<std::string> amr = ReadAll(amrPath);
  if (!amr) return false;
  std::optional<std::string> wav = AmrCoder::decodeToWav(*amr, volumeMultiplier);
  return wav && WriteAtomically(wavPath, *wav);
}

void MediaOpener::startRecord(const std::string& params, Completion done) {
  if (!AmrCoder::Available()) return done(Failure("not supported in this build"), std::nullopt);
  json d = Dict(params);
  RecordOptions o;
  o.filename = OptString(d, "filename", o.filename);
  o.format = OptString(d, "format", o.format);
  o.channels = int(OptInt(d, "channel", o.channels));
  o.bits = int(OptInt(d, "encoding_bit_rate", o.bits));
  o.rate = int(OptInt(d, "sampling_rate", o.rate));
  double maxSeconds = double(OptInt(d, "max_duration", kDefaultMaxDurationMs)) / 1000.0;
  auto maxBytes = uint64_t(std::max<int64_t>(0, OptInt(d, "max_filesize", kDefaultMaxFileSize)));
  if (!SafeName(o.filename)) return done(Failure("invalid file name"), std::nullopt);
  S().record = o;

  RecorderSettings settings;
  settings.sampleRate = o.rate;
  settings.channels = o.channels;
  std::string file;
  if (o.format == "amr") {
    file = PathOf(o.filename, "wav");
    settings.format = "lpcm";
    settings.bitDepth = o.bits;
    settings.encoderQuality = 0;
  } else if (o.format == "m4a") {
    file = PathOf(o.filename, "m4a");
    settings.format = "aac ";
  }
  if (S().recorder) S().recorder->Stop();  // a previous recording ends without an answer
  S().recorder.reset();
  std::string error;
  std::shared_ptr<IAudioRecorder> recorder = AudioMedia::Get().CreateRecorder(file, settings, &error);
  if (!recorder) return done(Failure(error), std::nullopt);
  S().recorder = recorder;
  recorder->SetMetering(true);
  recorder->Prepare();
  if (auto refused = SwitchCategory(S().recordCategory, kRecordCategory)) return done(Failure(*refused), std::nullopt);
  recorder->Record(maxSeconds, maxBytes);
  done(json{{"succ", true}, {"message", ""}}, std::nullopt);
}

void MediaOpener::stopRecord(const std::string&, Completion done) {
  if (!S().recorder) return done(json{{"info", {{"was_recording", false}, {"filesize", 0}}}}, std::nullopt);
  if (S().recorder->IsRecording()) S().recorder->Stop();
  S().recorder.reset();
  const RecordOptions& o = S().record;
  std::string result;
  if (o.format == "amr") {
    result = PathOf(o.filename, "amr");
    convertWavToAmr(PathOf(o.filename, "wav"), result);
  } else if (o.format == "m4a") {
    result = PathOf(o.filename, "m4a");
  }
  RestoreCategory(S().recordCategory);
  std::optional<std::string> bytes = result.empty() ? std::nullopt : ReadAll(result);
  if (!bytes) {
    return done(json{{"info", {{"was_recording", true}, {"filename", ""}, {"filesize", 0}, {"format", o.format}}}},
                std::nullopt);
  }
  json info = {{"was_recording", true},
               {"filename", fs::path(result).filename().string()},
               {"filesize", bytes->size()},
               {"format", o.format}};
  done(json{{"info", info}}, bytes);
}

void MediaOpener::startPlay(const std::string& params, Completion done, std::function<void()> finished) {
  if (!AmrCoder::Available()) return done(Failure("not supported in this build"), std::nullopt);
  json d = Dict(params);
  std::string filename = OptString(d, "filename", "noname");
  std::string format = OptString(d, "format", "amr");
  int multiplier = int(OptInt(d, "volume_multiplier", 1));
  std::string category = OptString(d, "audio_category", kPlaybackCategory);
  SdkLog("media play audio category: " + category);
  if (!SafeName(filename)) return done(Failure("invalid file name"), std::nullopt);
  S().playFilename = filename;
  S().playFormat = format;
  std::string file;
  if (format == "amr") {
    file = PathOf(filename, "wav");
    convertAmrToWav(PathOf(filename, "amr"), file, multiplier);
  } else if (format == "m4a") {
    file = PathOf(filename, "m4a");
  }
  if (S().player) S().player->Stop();
  std::string error;
  std::shared_ptr<IAudioPlayer> player = AudioMedia::Get().CreatePlayer(file, &error);
  if (!player) return done(Failure(error), std::nullopt);
  S().player = player;
  auto callback = std::make_shared<SDKPlayerCallback>(SDKPlayerCallback{std::move(finished)});
  S().playerCallback = callback;
  player->SetFinishHandler([callback](bool ok) { callback->audioPlayerDidFinishPlaying(ok); });
  player->Prepare();
  if (auto refused = SwitchCategory(S().playCategory, category)) return done(Failure(*refused), std::nullopt);
  player->Play();
  done(json{{"succ", true}, {"message", ""}}, std::nullopt);
}

void SDKPlayerCallback::audioPlayerDidFinishPlaying(bool) {
  RestoreCategory(S().playCategory);
  if (callback) callback();
}

void MediaOpener::stopPlay(const std::string&, Completion done) {
  if (!S().player) return done(json{{"was_playing", false}}, std::nullopt);
  if (S().player->IsPlaying()) {
    S().player->Stop();
    S().player->SetFinishHandler({});  // no "MEDIA_PLAY" after a stop
  }
  S().player.reset();
  S().playerCallback.reset();
  RestoreCategory(S().playCategory);
  done(json{{"was_playing", true}}, std::nullopt);
}

void MediaOpener::deleteFiles(const std::string& params, Completion done) {
  std::string prefix = OptString(Dict(params), "filename", "noname") + ".";
  std::error_code ec;
  fs::directory_iterator it(getRecordDir(), ec);
  if (ec) return done(json{{"deleted_count", 0}}, std::nullopt);
  std::vector<fs::path> doomed;
  for (const auto& entry : it) {
    std::string name = entry.path().filename().string();
    if (prefix == "*." || name.rfind(prefix, 0) == 0) doomed.push_back(entry.path());
  }
  int64_t count = 0;
  for (const auto& p : doomed) {
    fs::remove_all(p, ec);  // every attempt counts
    ++count;
  }
  done(json{{"deleted_count", count}}, std::nullopt);
}

void MediaOpener::Reset() {
  MediaState& s = S();
  s.recorder.reset();
  s.player.reset();
  s.playerCallback.reset();
  s.record = {};
  s.recordCategory.reset();
  s.playCategory.reset();
  s.playFilename.clear();
  s.playFormat.clear();
}

// --- level tracing -------------------------------------------------------------

RecordVolumeTracer::RecordVolumeTracer(int period, std::function<void(float)> callback)
    : period_(period), callback_(std::move(callback)) {}

void RecordVolumeTracer::startTrace() {
  if (!S().recorder || tracing_) return;
  tracing_ = true;
  Schedule();
}

void RecordVolumeTracer::stopTrace() {
  tracing_ = false;
  ++generation_;
}

void RecordVolumeTracer::Schedule() {
  std::weak_ptr<RecordVolumeTracer> self = weak_from_this();
  uint64_t generation = generation_;
  engine::TaskQueue::Main().PostAfter(double(std::max(period_, 1)), [self, generation] {
    auto t = self.lock();
    if (!t || !t->tracing_ || t->generation_ != generation) return;
    t->call();
    t->Schedule();
  });
}

void RecordVolumeTracer::call() {
  float peak = -160.0f;
  if (S().recorder) {
    S().recorder->UpdateMeters();
    peak = S().recorder->PeakPower(0);
  }
  if (callback_) callback_(peak);
}

// --- script functions ------------------------------------------------------------

namespace {

void PostResult(int64_t cbid, const json& result, const std::optional<std::string>& data, bool withData) {
  std::string text = PrettyJson(result.contains("info") && withData ? result["info"] : result);
  std::string bytes = data.value_or("");
  post_lua_callback("ASYNC_CALL", cbid, [text, bytes, withData](lua_State* L) {
    lua_pushlstring(L, text.data(), text.size());
    if (!withData) return 1;
    lua_pushlstring(L, bytes.data(), bytes.size());
    return 1;
  });
}

/// A media function that answers later: a platform exception answers {"succ": false}.
template <void (*Op)(const std::string&, MediaOpener::Completion), bool WithData = false>
int MediaRow(lua_State* L) {
  int64_t cbid = sdkarg::Integer(L, 1);
  std::string params = sdkarg::Text(L, 2).value_or("");
  try {
    Op(params, [cbid](const json& r, const std::optional<std::string>& d) { PostResult(cbid, r, d, WithData); });
  } catch (const std::exception& e) {
    LogGuardedException(e);
    PostResult(cbid, json{{"succ", false}}, std::nullopt, false);
  }
  return 0;
}

int StartPlayRow(lua_State* L) {
  int64_t cbid = sdkarg::Integer(L, 1);
  std::string params = sdkarg::Text(L, 2).value_or("");
  try {
    MediaOpener::startPlay(
        params, [cbid](const json& r, const std::optional<std::string>& d) { PostResult(cbid, r, d, false); },
        [cbid] {
          post_lua_callback("MEDIA_PLAY", cbid, [](lua_State* S) {
            lua_pushliteral(S, "{}");
            return 1;
          });
        });
  } catch (const std::exception& e) {
    LogGuardedException(e);
    PostResult(cbid, json{{"succ", false}}, std::nullopt, false);
  }
  return 0;
}

int RecordDirRow(lua_State* L) {
  std::string dir = MediaOpener::getRecordDir();
  lua_pushlstring(L, dir.data(), dir.size());
  return 1;
}

}  // namespace

std::vector<SdkFunctionRow> MediaSdkFunctions() {
  return {
      {"media_start_record", &MediaRow<&MediaOpener::startRecord>},
      {"media_stop_record", &MediaRow<&MediaOpener::stopRecord, true>},
      {"media_start_play", &StartPlayRow},
      {"media_stop_play", &MediaRow<&MediaOpener::stopPlay>},
      {"media_delete", &MediaRow<&MediaOpener::deleteFiles>},
      {"media_record_dir", &NativeRow<RecordDirRow>},
  };
}

}  // namespace kestrel::platform::sdk
