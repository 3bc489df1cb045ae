#pragma once
// The eight corners of an axis-aligned box with the box's fixed triangle
// list, and a transform matrix with two references behind a handle that
// carries an alive flag.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/Matrix4x4.h"
#include "engine/Vector.h"

namespace kestrel::render {

struct BoxCorners {
  /// Corner order: top then bottom of the near face (z - dz), left before
  /// right, then the same for the far face.
  std::array<engine::Vector3, 8> corners{};

  static BoxCorners Make(float x, float y, float z, float dx, float dy, float dz);
  static BoxCorners Build(float x, float y, float z, float dx, float dy, float dz);
  /// The twelve outward-facing triangles (clockwise seen from outside) over the corner order.
  static const std::array<int32_t, 36>& Triangles();
  /// Every corner replaced by the matrix applied to it as a point.
  void Transform(const engine::Matrix4x4& matrix);
};

class MatrixPayload {
 public:
  MatrixPayload() = default;
  MatrixPayload(engine::Matrix4x4 matrix, std::shared_ptr<void> first, std::shared_ptr<void> second)
      : matrix(matrix), first(std::move(first)), second(std::move(second)) {}
  engine::Matrix4x4 matrix = engine::Matrix4x4::identity();
  std::shared_ptr<void> first;
  std::shared_ptr<void> second;
};

class PayloadHandle {
 public:
  PayloadHandle() = default;
  explicit PayloadHandle(MatrixPayload payload) : payload_(std::move(payload)), alive_(true) {}
  int32_t GetFirstNumber() const { return first_; }
  void SetFirstNumber(int32_t v) { first_ = v; }
  int32_t GetSecondNumber() const { return second_; }
  void SetSecondNumber(int32_t v) { second_ = v; }
  const MatrixPayload& GetPayload() const { return payload_; }
  void SetPayload(MatrixPayload payload) { payload_ = std::move(payload); }
  bool IsAlive() const { return alive_; }
  void Release() { alive_ = false; }
  /// Nothing to refresh: the payload is read where it is used.
  void Refresh() {}

 private:
  int32_t first_ = 0;
  int32_t second_ = 0;
  MatrixPayload payload_;
  bool alive_ = false;
};

class PayloadFactory {
 public:
  std::unique_ptr<PayloadHandle> Create(std::shared_ptr<void> first, const engine::Matrix4x4& matrix,
                                        std::shared_ptr<void> second) const;
};

}  // namespace kestrel::render
