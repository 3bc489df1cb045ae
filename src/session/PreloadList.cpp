#include "session/PreloadList.h"

#include "core/TypeName.h"

namespace kestrel::session {

std::string PreloadRequest::Describe() const { return TypeName(GetAssetType()) + " " + path_; }

void PreloadList::Add(std::unique_ptr<PreloadRequest> request) {
  if (!request) return;
  keys_.insert({request->GetPath(), std::type_index(request->GetAssetType())});
  requests_.push_back(std::move(request));
}

void PreloadList::LoadPending() {
  // A load may append further requests; index so the vector may grow.
  for (size_t i = 0; i < requests_.size(); ++i) {
    if (!requests_[i]->IsDone()) requests_[i]->Load();
  }
}

float PreloadList::GetProgress() const {
  if (requests_.empty()) return 1.0f;
  int done = 0;
  for (const auto& r : requests_) done += r->IsDone() ? 1 : 0;
  return static_cast<float>(done) / static_cast<float>(requests_.size());
}

}  // namespace kestrel::session
