// Received bytes through the byte queue in blocks of 1, 7 and 8192 bytes:
// appended, then read back in the same blocks, beside copying the same blocks
// into and out of one buffer with memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "net/battle/runtime/NetByteQueue.h"

using namespace kestrel;

namespace {

constexpr size_t kBytes = 1 << 16;

void QueueBlocks_Baseline(benchmark::State& state) {
  const size_t block = static_cast<size_t>(state.range(0));
  const std::vector<uint8_t> source(kBytes, 0x5A);
  std::vector<uint8_t> buffer(kBytes);
  std::vector<uint8_t> out(block);
  for (auto _ : state) {
    for (size_t at = 0; at + block <= kBytes; at += block) std::memcpy(buffer.data() + at, source.data() + at, block);
    for (size_t at = 0; at + block <= kBytes; at += block) std::memcpy(out.data(), buffer.data() + at, block);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBytes / block * block));
}

void QueueBlocks(benchmark::State& state) {
  const size_t block = static_cast<size_t>(state.range(0));
  const std::vector<uint8_t> source(kBytes, 0x5A);
  net::NetByteQueue queue;
  for (auto _ : state) {
    for (size_t at = 0; at + block <= kBytes; at += block) queue.Append(source.data() + at, block);
    while (auto bytes = queue.Read(block)) benchmark::DoNotOptimize(bytes->data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBytes / block * block));
}

}  // namespace

BENCHMARK(QueueBlocks_Baseline)->Arg(1)->Arg(7)->Arg(8192);
BENCHMARK(QueueBlocks)->Arg(1)->Arg(7)->Arg(8192);
