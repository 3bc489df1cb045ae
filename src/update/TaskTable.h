#pragma once
// Base of services that hold tasks under integer ids and step each of them
// once per update. A record type carries an `Id` field. Tasks added during an
// update are first stepped in the next one; a task removed during an update
// is not stepped again. Main thread only.

#include <map>
#include <vector>

#include "core/SystemGroup.h"

namespace kestrel::app {

template <class TRecord>
class TaskTable : public ISystem {
 public:
  int Count() const { return static_cast<int>(tasks_.size()); }
  bool Contains(int id) const { return tasks_.count(id) != 0; }
  void Remove(int id) { tasks_.erase(id); }

  void Init() override {}
  void Update() override {
    std::vector<int> ids;
    ids.reserve(tasks_.size());
    for (const auto& [id, record] : tasks_) ids.push_back(id);
    for (int id : ids) {
      auto it = tasks_.find(id);
      if (it != tasks_.end()) Step(it->second);
    }
  }
  void Release() override { tasks_.clear(); }

 protected:
  /// Stores the record under a new id (written into its Id) and returns the id.
  int Add(TRecord record) {
    int id = ++lastId_;
    record.Id = id;
    tasks_.emplace(id, std::move(record));
    return id;
  }
  TRecord* Find(int id) {
    auto it = tasks_.find(id);
    return it == tasks_.end() ? nullptr : &it->second;
  }
  virtual void Step(TRecord& record) = 0;

 private:
  std::map<int, TRecord> tasks_;
  int lastId_ = 0;
};

}  // namespace kestrel::app
