// A 64 MiB file over loopback: the chunked downloader (HEAD, 64 ranged parts
// of 1 MiB through the request queue, part files, join) beside one plain GET
// of the same bytes into memory.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "update/ChunkedDownloader.h"
#include "update/DownloadSystem.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/WebRequest.h"
#include "peers/UpdatePeer.h"

namespace {

using namespace kestrel;
// Times a whole transfer from start to finish, once as a single in-memory GET and once through the
// queueing downloader. Both benchmarks share one lazily built fixture that holds the serving peer,
// the player and the staging directory, so the large body is generated once and outside the timed
// loops. Nothing completes by itself: each loop starts a transfer and then calls Frame until a
// flag or the request reports the end.
constexpr size_t kSize = 64u << 20;

struct Fixture {
  peers::UpdatePeer peer;
  std::filesystem::path staging;
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  std::unique_ptr<engine::Player> player;

  Fixture() {
    std::string body(kSize, '\0');
    // The low byte of i * 131 repeats every 256 bytes; adding i >> 12 shifts it by one per 4096
    // bytes. Byte 0 is 0 and byte 4096 is 1, where the product alone would give 0 again.
    for (size_t i = 0; i < kSize; ++i) body[i] = static_cast<char>(i * 131 + (i >> 12));
    peer.PutFile("res/big", std::move(body));
    peer.Start();
    staging = std::filesystem::temp_directory_path() / ("kestrel-bench-" + std::to_string(::getpid()));
    player = std::make_unique<engine::Player>(clock);
    engine::GameObject::Create("download system")->AddComponent<app::DownloadSystemDriver>();
    app::ChunkedDownloader::GetInstance().SetStagingRoot(staging.string());
  }
  ~Fixture() {
    // The player must go before its directory does; left to member destruction, it would outlive
    // the removal. The error_code overload keeps a failed removal from throwing out of the
    // destructor.
    player.reset();
    std::error_code ec;
    std::filesystem::remove_all(staging, ec);
  }
  void Frame() {
    // Engine time moves 0.02 s per frame however long the frame really takes.
    clock->AdvanceSeconds(0.02);
    player->Tick();
  }
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void ChunkedDownload_Baseline(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    auto r = engine::WebRequest::Get(f.peer.Url("res/big"));
    auto op = r->SendWebRequest();
    while (!op->isDone()) f.Frame();
    if (r->downloadedBytes() != kSize) {
      state.SkipWithError("short download");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void ChunkedDownload(benchmark::State& state) {
  Fixture& f = Shared();
  auto& downloader = app::ChunkedDownloader::GetInstance();
  for (auto _ : state) {
    bool done = false, ok = false;
    app::DownloadTask task;
    task.Url = f.peer.Url("res/big");
    task.FileName = "big.bin";
    task.OnSuccess = [&](const std::string&) { done = ok = true; };
    // Failure must set done as well, or the frame loop below would never end. Both callbacks
    // capture locals of this iteration by reference, which holds because the loop waits for one of
    // them.
    task.OnFailure = [&](const app::DownloadError&) { done = true; };
    downloader.AddTask(task);
    while (!done) f.Frame();
    if (!ok) {
      // Timing calls after a skip abort the run, so leave the loop at once.
      state.SkipWithError("download failed");
      break;
    }
    state.PauseTiming();
    // The finished file is removed so that the next iteration starts without it, and the timer is
    // paused so that the removal is not counted.
    std::filesystem::remove(downloader.TargetPath("big.bin"));
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

BENCHMARK(ChunkedDownload_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ChunkedDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
