#include "engine/render/bounds.h"

#include <cmath>

namespace engine {

void Bounds::Encapsulate(const Vector3& p) {
  *this = FromMinMax(glm::min(Min(), p), glm::max(Max(), p));
}

void Bounds::Encapsulate(const Bounds& b) {
  *this = FromMinMax(glm::min(Min(), b.Min()), glm::max(Max(), b.Max()));
}

bool Bounds::Contains(const Vector3& p) const {
  Vector3 d = glm::abs(p - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

bool Bounds::Intersects(const Bounds& b) const {
  Vector3 d = glm::abs(b.center - center);
  Vector3 e = extents + b.extents;
  return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

Bounds Bounds::Transformed(const Matrix4& m) const {
  // Arvo's method: the new extents are the absolute matrix times the old extents. Written out per
  // row, with the sums in the order of glm's matrix-vector product and of the loop this replaced
  // (a sum that starts from 0), so the boxes are the same to the last bit.
  Bounds out;
  for (int row = 0; row < 3; ++row) {
    out.center[row] = (m[0][row] * center.x + m[1][row] * center.y) + (m[2][row] * center.z + m[3][row]);
    out.extents[row] = ((0.0f + std::fabs(m[0][row]) * extents.x) + std::fabs(m[1][row]) * extents.y) +
                       std::fabs(m[2][row]) * extents.z;
  }
  return out;
}

}  // namespace engine
