// Curve tables kept from render to render. Thread: render (see CurveTableMemo.h).
#include "render/CurveTableMemo.h"

#include <cstring>

#include "render/BezierEvaluation.h"

namespace VELMOR {

bool CurveShapeKey::TakeSame(int n, const SplinePointList& points) {
  // The key is built in a kept vector, so that taking it allocates nothing
  // once it has its size.
  mNext.clear();
  mNext.push_back(static_cast<double>(n));
  bool complete = !points.empty();
  for (const auto& p : points) {
    if (!p) {
      complete = false;
      break;
    }
    mNext.insert(mNext.end(), {p->xperc, p->yperc, p->bxp, p->byp, p->smooth});
  }
  // Bit for bit: a NaN or a signed zero never matches anything but itself.
  const bool same = complete && mValid && mNext.size() == mKey.size() &&
                    std::memcmp(mNext.data(), mKey.data(), mNext.size() * sizeof(double)) == 0;
  mKey.swap(mNext);
  mValid = complete;
  return same;
}

void CurveTableMemo::Fill(std::vector<double>& out, int n, SplinePointList& points) {
  const bool same = mKey.TakeSame(n, points);
  if (same && out.data() == mData && out.size() == mSize) return;
  BezierEvaluation::GetBezierData(&out, n, &points);
  ++mFills;
  mData = out.data();
  mSize = out.size();
}

}  // namespace VELMOR
