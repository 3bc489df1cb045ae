/*
 * Tracks a QR scanner's state and passes simulated scans and brightness readings to its delegate.
 * Setters change flags under one mutex, and some also append a name to calls_, which keeps their
 * order. Recognise and Brightness ask delegateIfRunning for the receiver, then call it with the
 * mutex released so that it can stop the scanner or switch the torch from inside its callback.
 */
#include "platform/QrScanner.h"

namespace kestrel::platform {

// Takes no lock itself: callers must already hold mutex_, and locking it again here would
// deadlock.
void QrScanManagerStandIn::Add(const std::string& call) { calls_.push_back(call); }

void QrScanManagerStandIn::SetUp(const std::vector<std::string>& codeTypes, ViewController*) {
  std::lock_guard<std::mutex> lock(mutex_);
  types_ = codeTypes;
  // Scanning and the preview start together but end separately, through StopRunning and
  // RemovePreviewLayer. The torch, scan line and brightness reports keep their earlier state, and
  // the view controller is not used.
  running_ = preview_ = true;
  Add("setUp");
}

void QrScanManagerStandIn::SetDelegate(IQrScanDelegate* delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  delegate_ = delegate;
}

void QrScanManagerStandIn::ResumeBrightnessReports() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Switching reports is not logged in calls_, and neither are the scan-line timer and delegate
  // changes.
  reports_ = true;
}

void QrScanManagerStandIn::StopBrightnessReports() {
  std::lock_guard<std::mutex> lock(mutex_);
  reports_ = false;
}

void QrScanManagerStandIn::PlaySound(const std::string& resourcePath) {
  std::lock_guard<std::mutex> lock(mutex_);
  sounds_.push_back(resourcePath);
  Add("sound");
}

void QrScanManagerStandIn::StopRunning() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Clearing this flag cuts off both scans and brightness readings, while the delegate stays
  // installed for a later SetUp.
  running_ = false;
  Add("stop");
}

void QrScanManagerStandIn::RemovePreviewLayer() {
  std::lock_guard<std::mutex> lock(mutex_);
  preview_ = false;
  Add("removePreview");
}

void QrScanManagerStandIn::TorchOn() {
  std::lock_guard<std::mutex> lock(mutex_);
  torch_ = true;
  Add("torchOn");
}

void QrScanManagerStandIn::TorchOff() {
  std::lock_guard<std::mutex> lock(mutex_);
  torch_ = false;
  Add("torchOff");
}

void QrScanManagerStandIn::StartScanLineTimer() {
  std::lock_guard<std::mutex> lock(mutex_);
  scanLine_ = true;
}

void QrScanManagerStandIn::StopScanLineTimer() {
  std::lock_guard<std::mutex> lock(mutex_);
  scanLine_ = false;
}

IQrScanDelegate* QrScanManagerStandIn::delegateIfRunning(bool brightness) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Scans need only a running scanner; brightness readings need reports switched on as well. While
  // running with reports off, Recognise reaches the delegate but Brightness returns false.
  if (!running_ || (brightness && !reports_)) return nullptr;
  return delegate_;
}

bool QrScanManagerStandIn::Recognise(const std::vector<ScannedCode>& codes) {
  // A null result covers both a stopped scanner and no delegate. The pointer is used after the
  // lock is gone, so the delegate must outlive the call.
  IQrScanDelegate* d = delegateIfRunning(false);
  if (!d) return false;
  d->didOutputMetadataObjects(codes);
  return true;
}

bool QrScanManagerStandIn::Brightness(double value) {
  IQrScanDelegate* d = delegateIfRunning(true);
  if (!d) return false;
  d->brightnessValue(value);
  return true;
}

std::vector<std::string> QrScanManagerStandIn::codeTypes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return types_;
}
bool QrScanManagerStandIn::running() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}
bool QrScanManagerStandIn::previewLayer() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return preview_;
}
bool QrScanManagerStandIn::brightnessReports() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reports_;
}
bool QrScanManagerStandIn::torch() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return torch_;
}
bool QrScanManagerStandIn::scanLineRunning() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return scanLine_;
}
std::vector<std::string> QrScanManagerStandIn::sounds() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sounds_;
}
std::vector<std::string> QrScanManagerStandIn::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy, so a caller's list does not change when later calls are logged.
  return calls_;
}

}  // namespace kestrel::platform
