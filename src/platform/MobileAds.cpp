/*
 * An ad moves from load to ready to presented, and each step waits for a call that plays the ad
 * network's part: CompleteLoad answers the stored load callback, and the report methods drive the
 * delegate stored by Present. Callbacks and delegates run with the mutex released, so they may
 * call back into the ad. The service object shares ownership of each ad it creates, which keeps
 * the ad reachable through ads() after the caller lets go.
 */
#include "platform/MobileAds.h"

namespace kestrel::platform {

void RewardedAdStandIn::SetCustomRewardText(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  rewardText_ = text;
}

void RewardedAdStandIn::Load(LoadDone done) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++loads_;
  // Only one callback is held, so a new load replaces one still waiting. An empty callback leaves
  // loading() false and CompleteLoad with nothing to finish.
  waiting_ = std::move(done);
}

bool RewardedAdStandIn::IsReady() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ready_;
}

void RewardedAdStandIn::Present(ViewController* from, std::shared_ptr<IRewardedAdDelegate> delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  ready_ = false;  // an ad is shown once
  presenter_ = from;
  delegate_ = std::move(delegate);
}

bool RewardedAdStandIn::CompleteLoad(const std::optional<std::string>& error) {
  LoadDone done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!waiting_) return false;
    done = std::move(waiting_);
    // A moved-from std::function has an unspecified value, so it is cleared explicitly; loading()
    // and the check above rely on it being empty.
    waiting_ = nullptr;
    // Set before the callback runs, so IsReady already gives the new answer inside it. A failed
    // load also clears readiness left from an earlier one.
    ready_ = !error;
  }
  done(error);
  return true;
}

std::shared_ptr<IRewardedAdDelegate> RewardedAdStandIn::Presented() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return delegate_;
}

bool RewardedAdStandIn::DidPresent() {
  // The local shared_ptr keeps the delegate alive during the call, even if the ad drops its own
  // reference meanwhile. The ad stays presented, so this report and EarnReward can precede
  // Dismiss.
  auto delegate = Presented();
  if (!delegate) return false;
  delegate->rewardedAdDidPresent(*this);
  return true;
}

bool RewardedAdStandIn::EarnReward() {
  auto delegate = Presented();
  if (!delegate) return false;
  delegate->rewardedAdUserDidEarnReward(*this);
  return true;
}

std::shared_ptr<IRewardedAdDelegate> RewardedAdStandIn::TakePresented() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::shared_ptr<IRewardedAdDelegate> delegate = std::move(delegate_);
  delegate_ = nullptr;
  return delegate;
}

bool RewardedAdStandIn::Dismiss() {
  // Taking the delegate out first ends the presentation before the report: presented() is false
  // inside the callback, a new Present made there is kept, and a second Dismiss returns false.
  auto delegate = TakePresented();
  if (!delegate) return false;
  delegate->rewardedAdDidDismiss(*this);
  return true;
}

bool RewardedAdStandIn::FailToPresent(const std::string& error) {
  auto delegate = TakePresented();
  if (!delegate) return false;
  delegate->rewardedAdDidFailToPresent(*this, error);
  return true;
}

std::optional<std::string> RewardedAdStandIn::customRewardText() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return rewardText_;
}

int RewardedAdStandIn::loads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return loads_;
}

bool RewardedAdStandIn::loading() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Tests whether a callback is waiting, so it turns false as soon as CompleteLoad takes it,
  // before that callback runs.
  return static_cast<bool>(waiting_);
}

bool RewardedAdStandIn::presented() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<bool>(delegate_);
}

ViewController* RewardedAdStandIn::presenter() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Still gives the last presenter after the ad is dismissed, since only Present writes it.
  return presenter_;
}

void MobileAdsStandIn::Start(std::function<void()> done) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++starts_;
  }
  // Runs before Start returns, with the start already counted and the lock released.
  if (done) done();
}

void MobileAdsStandIn::SetTestDeviceIdentifiers(const std::vector<std::string>& ids) {
  std::lock_guard<std::mutex> lock(mutex_);
  testDevices_ = ids;
}

std::shared_ptr<IRewardedAd> MobileAdsStandIn::CreateRewardedAd(const std::string& adUnitId) {
  auto ad = std::make_shared<RewardedAdStandIn>(adUnitId);
  std::lock_guard<std::mutex> lock(mutex_);
  ads_.push_back(ad);
  return ad;
}

int MobileAdsStandIn::starts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return starts_;
}

std::vector<std::string> MobileAdsStandIn::testDevices() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return testDevices_;
}

std::vector<std::shared_ptr<RewardedAdStandIn>> MobileAdsStandIn::ads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ads_;
}

}  // namespace kestrel::platform
