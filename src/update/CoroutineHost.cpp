#include "update/CoroutineHost.h"

namespace kestrel::app {

engine::Ref<CoroutineHost> CoroutineHost::GetInstance() {
  bool existed = ComponentSingleton<CoroutineHost>::Exists();
  engine::Ref<CoroutineHost> host = ComponentSingleton<CoroutineHost>::GetInstance();
  if (!existed && host) engine::Object::DontDestroyOnLoad(host->gameObject());
  return host;
}

}  // namespace kestrel::app
