/*
 * Runs the loading side of a preload list. Requests are owned by one vector while a second holds
 * raw pointers to the unfinished ones. Update and LoadPending share Step, which loads, ticks and
 * drops finished requests, then recomputes the progress. Completion is set by the step that finds
 * nothing pending, one call after the last request leaves. One clock serves every list.
 */
#include "session/PreloadList.h"

#include <chrono>
#include <exception>

#include "core/TypeName.h"

namespace kestrel::session {

namespace {

std::shared_ptr<const engine::IClock>& Clock() {
  static std::shared_ptr<const engine::IClock> clock = std::make_shared<engine::SteadyClock>();
  return clock;
}

}  // namespace

std::string PreloadRequest::Describe() const { return TypeName(GetAssetType()) + " " + path_; }

void PreloadList::SetClock(std::shared_ptr<const engine::IClock> clock) {
  Clock() = clock ? std::move(clock) : std::make_shared<engine::SteadyClock>();
}

void PreloadList::Add(std::unique_ptr<PreloadRequest> request) {
  if (!request) return;
  keys_.insert({request->GetPath(), std::type_index(request->GetAssetType())});
  pending_.push_back(request.get());
  requests_.push_back(std::move(request));
}

int PreloadList::ComputeTotalWeight() {
  for (const PreloadRequest* r : pending_) totalWeight_ += r->GetWeight();
  return static_cast<int>(pending_.size());
}

void PreloadList::Update() { Step(true); }

void PreloadList::LoadPending() { Step(false); }

void PreloadList::Step(bool budgeted) {
  if (done_) return;
  if (pending_.empty()) {
    done_ = true;
    progress_ = 1.0f;
    return;
  }
  // This copy keeps one clock alive for the whole step, even if a load calls SetClock.
  const std::shared_ptr<const engine::IClock> clock = Clock();
  const std::chrono::nanoseconds start = clock->Now();
  // A load may add requests; index so the list may grow.
  for (size_t i = 0; i < pending_.size(); ++i) {
    try {
      pending_[i]->Load();
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
    const float spent = std::chrono::duration<float>(clock->Now() - start).count();
    // Tested after the load, so a slow first request still gets through.
    if (budgeted && spent > kBudgetSeconds) break;
  }
  for (size_t i = 0; i < pending_.size();) {
    pending_[i]->Tick();
    if (pending_[i]->IsDone()) {
      // The last pointer fills the gap and i stays put to examine it next, so pending order is not
      // kept.
      pending_[i] = pending_.back();
      pending_.pop_back();
    } else {
      ++i;
    }
  }
  float sum = 0.0f;
  for (const auto& r : requests_) sum += r->GetProgress() * static_cast<float>(r->GetWeight());
  progress_ = sum / static_cast<float>(totalWeight_);
}

}  // namespace kestrel::session
