// Hooks of the benchmark main shared by every benchmark binary.
#pragma once

#include <functional>

namespace kestrel::bench {

// Runs `hook` after every benchmark ran, still inside main (last added, first
// run): for state a benchmark keeps across its repetitions, such as a started
// client whose threads must not outlive main.
void AtEnd(std::function<void()> hook);

// Makes main exit non-zero after the runs: for a benchmark that found it did
// not measure what it claims (its figure is then reported as an error too).
void FailRun();
bool RunFailed();

}  // namespace kestrel::bench
