#include "update/DownloadSystem.h"

#include "update/ChunkedDownloader.h"
#include "update/FileWriteQueue.h"
#include "core/TimerService.h"
#include "update/WebRequestQueue.h"

namespace kestrel::app {

void DownloadSystemDriver::Awake() {
  auto& group = DownloadSystemGroup::GetInstance();
  group.Add(&TimerService::GetInstance());
  group.Add(&ChunkedDownloader::GetInstance());
  group.Add(&WebRequestQueue::GetInstance());
  group.Add(&FileWriteQueue::GetInstance());
  group.InitAll();
}

void DownloadSystemDriver::Update() { DownloadSystemGroup::GetInstance().UpdateAll(); }

void DownloadSystemDriver::OnDestroy() { DownloadSystemGroup::GetInstance().ReleaseAll(); }

}  // namespace kestrel::app
