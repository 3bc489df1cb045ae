#pragma once
// The update system's services in one group, and the scene component that
// drives it: on awake it adds, in this order, the timer service, the chunked
// downloader, the web request queue and the file write queue, then
// initialises them; each frame it updates them in that order; when destroyed
// it releases them.

#include "core/Singleton.h"
#include "core/SystemGroup.h"
#include "engine/Behaviour.h"

namespace kestrel::app {

class DownloadSystemGroup : public SystemGroup<DownloadSystemGroup>, public Singleton<DownloadSystemGroup> {
 private:
  friend class Singleton<DownloadSystemGroup>;
  DownloadSystemGroup() = default;
};

class DownloadSystemDriver : public engine::Behaviour {
 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;
};

}  // namespace kestrel::app
