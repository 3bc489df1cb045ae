#pragma once
// Singleton services that keep value records under int ids and visit each of
// them once per update:
//
//   class Repeats final : public AutoIdRecordService<Repeats, RepeatRecord> {
//     friend class Singleton<Repeats>;
//     void Visit(Entry& e) override { ... Remove(e.RecordId) when done ... }
//   };
//   int id = Repeats::GetInstance().Add(record);
//
// Records are copied into pooled entries (prewarmed 100 by Init); a removed
// entry goes back to the pool, so steady use allocates nothing once warm. A
// visit may remove any entry, its own included, and add new ones: the walk
// visits each entry present when it began at most once, skips those removed
// before their turn and leaves entries added during it for the next update.
// Main thread only.

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/ListPool.h"
#include "core/Singleton.h"
#include "core/SystemGroup.h"

namespace kestrel {

template <class TId, class TRecord>
struct RecordEntry {
  TId RecordId{};
  TRecord RecordValue{};
};

template <class TSelf, class TRecord, class TId = int32_t>
class RecordService : public Singleton<TSelf>, public ISystem {
 public:
  using Entry = RecordEntry<TId, TRecord>;
  static constexpr int kPrewarm = 100;

  /// Fills the shared entry pool up to 100 idle entries.
  void Init() override {
    auto& pool = TypePool<Entry>::GetInstance();
    if (pool.Count() < static_cast<size_t>(kPrewarm)) pool.Prewarm(kPrewarm - static_cast<int>(pool.Count()));
  }
  void Update() override {
    const size_t count = order_.size();
    ++walking_;
    for (size_t i = 0; i < count && i < order_.size(); ++i) {
      if (Entry* e = order_[i].get()) static_cast<TSelf*>(this)->Visit(*e);
    }
    if (--walking_ > 0) return;
    // Entries removed during the walk are reused only now: a visit may still
    // have been reading the one it removed.
    for (auto& e : retired_) TypePool<Entry>::GetInstance().ReleaseTrusted(std::move(e));
    retired_.clear();
    if (holes_ * 2 > order_.size()) Compact();  // amortized: holes are skipped meanwhile
  }
  /// The system-group end of the service: its Clear.
  void Release() override { Clear(); }

  /// Drops every entry (back to the pool); ids handed out are not reused.
  virtual void Clear() {
    for (auto& e : order_) {
      if (!e) continue;
      if (walking_ > 0)
        retired_.push_back(std::move(e));
      else
        TypePool<Entry>::GetInstance().ReleaseTrusted(std::move(e));
    }
    if (walking_ > 0) {
      holes_ = order_.size();
    } else {
      order_.clear();
      holes_ = 0;
    }
    index_.clear();
  }

  virtual TId GetId(const TRecord& record) = 0;
  /// Stores the record under GetId (replacing an entry of that id); the id.
  virtual TId Add(const TRecord& record) {
    TId id = GetId(record);
    if (Contains(id))
      Replace(id, record);
    else
      Create(id, record);
    return id;
  }
  virtual void Remove(const TId& id) { RemoveEntry(id); }
  /// One entry's work during Update.
  virtual void Visit(Entry& entry) = 0;

  bool Contains(const TId& id) const { return index_.count(id) != 0; }
  bool TryGet(const TId& id, Entry*& out) const {
    auto it = index_.find(id);
    out = it == index_.end() ? nullptr : order_[it->second].get();
    return out != nullptr;
  }
  /// Copies the record into the entry of `id`; false (nothing) when there is none.
  bool Replace(const TId& id, const TRecord& record) {
    Entry* e = nullptr;
    if (!TryGet(id, e)) return false;
    e->RecordValue = record;
    return true;
  }
  int Count() const { return static_cast<int>(index_.size()); }

 protected:
  RecordService() : index_(&memory_) {
    index_.reserve(kPrewarm);
    order_.reserve(kPrewarm);
  }

  void Create(const TId& id, const TRecord& record) {
    std::unique_ptr<Entry> e = TypePool<Entry>::GetInstance().Get();
    e->RecordId = id;
    e->RecordValue = record;
    Insert(id, std::move(e));
  }
  void Insert(const TId& id, std::unique_ptr<Entry> entry) {
    index_.emplace(id, order_.size());
    order_.push_back(std::move(entry));
  }
  /// Removes the entry of `id` and gives it back to the pool; false when absent.
  bool RemoveEntry(TId id) {  // by value: `id` may live in the entry itself
    auto it = index_.find(id);
    if (it == index_.end()) return false;
    const size_t at = it->second;
    index_.erase(it);
    std::unique_ptr<Entry> entry = std::move(order_[at]);
    if (walking_ > 0 || holes_ > 0) {
      ++holes_;  // positions stay put (a walk may be on them); compacted later
      if (walking_ > 0) {
        retired_.push_back(std::move(entry));
      } else {
        TypePool<Entry>::GetInstance().ReleaseTrusted(std::move(entry));
        if (holes_ * 2 > order_.size()) Compact();
      }
      return true;
    }
    if (at + 1 != order_.size()) {
      order_[at] = std::move(order_.back());
      index_[order_[at]->RecordId] = at;
    }
    order_.pop_back();
    TypePool<Entry>::GetInstance().ReleaseTrusted(std::move(entry));
    return true;
  }

 private:
  void Compact() {
    size_t out = 0;
    for (size_t i = 0; i < order_.size(); ++i) {
      if (!order_[i]) continue;
      if (out != i) {
        order_[out] = std::move(order_[i]);
        index_[order_[out]->RecordId] = out;
      }
      ++out;
    }
    order_.resize(out);
    holes_ = 0;
  }

  std::pmr::unsynchronized_pool_resource memory_;  // recycles the index's nodes
  std::pmr::unordered_map<TId, size_t> index_;
  std::vector<std::unique_ptr<Entry>> order_;
  std::vector<std::unique_ptr<Entry>> retired_;
  size_t holes_ = 0;
  int walking_ = 0;
};

/// Hands out ids 1, 2, 3 ... in call order, never reused (Clear keeps the count).
template <class TSelf, class TRecord>
class AutoIdRecordService : public RecordService<TSelf, TRecord, int32_t> {
 public:
  int32_t GetId(const TRecord&) override { return ++lastId_; }
  int32_t LastId() const { return lastId_; }

 protected:
  AutoIdRecordService() = default;

 private:
  int32_t lastId_ = 0;
};

}  // namespace kestrel
