#pragma once
// What the scene-object pools of the equipment items ask of the item code:
// the definition that names the model and the pool size, and the item that
// lives on each pooled model.

#include <string>

namespace kestrel::settings {

class IItemDefinition {
 public:
  virtual ~IItemDefinition() = default;
  /// A readable name for messages about the definition.
  virtual std::string GetName() const = 0;
  virtual std::string GetModelPath() const = 0;
  virtual int GetPoolSize() const = 0;
};

class IPooledItem {
 public:
  /// State codes set by the pools: 0 released, 1 taken, 4 recycled.
  enum StateCode { kReleased = 0, kTaken = 1, kRecycled = 4 };

  virtual ~IPooledItem() = default;
  virtual bool IsInUse() const = 0;
  virtual void SetStateCode(int code) = 0;
  /// The object the item stands for; pools compare keys by identity.
  virtual const void* GetKey() const = 0;
};

}  // namespace kestrel::settings
