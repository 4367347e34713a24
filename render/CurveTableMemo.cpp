// Curve tables kept from render to render. Thread: render (see CurveTableMemo.h).
#include "render/CurveTableMemo.h"

#include <cstring>

#include "render/BezierEvaluation.h"

namespace VELMOR {

void CurveTableMemo::Fill(std::vector<double>& out, int n, SplinePointList& points) {
  // The key is built in place; an empty list, or one with a missing point,
  // is never kept (the table then depends on what `out` held).
  std::vector<double> key;
  key.reserve(1 + 5 * points.size());
  key.push_back(static_cast<double>(n));
  bool complete = !points.empty();
  for (const auto& p : points) {
    if (!p) {
      complete = false;
      break;
    }
    key.insert(key.end(), {p->xperc, p->yperc, p->bxp, p->byp, p->smooth});
  }
  // Bit for bit: a NaN or a signed zero never matches anything but itself.
  const bool same = complete && mValid && out.data() == mData && out.size() == mSize && key.size() == mKey.size() &&
                    std::memcmp(key.data(), mKey.data(), key.size() * sizeof(double)) == 0;
  if (same) return;
  BezierEvaluation::GetBezierData(&out, n, &points);
  ++mFills;
  mValid = complete;
  mKey.swap(key);
  mData = out.data();
  mSize = out.size();
}

}  // namespace VELMOR
