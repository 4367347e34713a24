// Simple3D: rotation, projection, clipping, distance fade, drawing and the
// view text.
// Thread: ui. Owns nothing beyond the scene's objects.
#include "widgets/Simple3D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/IGfx.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IRECT;

namespace {
// Draws axes and point lists as clipped lines in a rectangle. Each point goes through Rotate and
// then Project, and each segment through ClipLine before it is drawn. Project ignores depth, so
// there is no perspective, and later objects paint over earlier ones. Draw puts the axes down
// first and the objects above them in one layer. Angles are in degrees; Rotate converts them with
// this factor.
constexpr double kDegrees = std::numbers::pi / 180.0;
}

Simple3D::Simple3D()
    : ResetView([](Simple3D* view) {
        // The constructor only stores this function; the view takes these values when it is
        // called.
        view->rotX = 17.0;
        view->rotY = 45.0;
        view->cameraZoom = 1.5;
      }) {}

Simple3D::Object3D* Simple3D::AddObject(Object3D object) {
  Objects.push_back(std::make_shared<Object3D>(std::move(object)));
  // The object is held by a shared pointer, so the returned address survives growth of the list
  // and is valid as long as the object is kept alive.
  return Objects.back().get();
}

Simple3D::Point3D Simple3D::Rotate(const Point3D& p, double angleX, double angleY) const {
  const double a = angleX * kDegrees;
  const double b = angleY * kDegrees;
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
  Point3D out;
  // The flag chooses the order: Y then X when set, X then Y otherwise. With both angles at 90, the
  // point (1, 0, 0) goes to (0, 1, 0) in the first case and to (0, 0, -1) in the second.
  if (RotateAroundGlobalAxis) {
    const double t = p.z * cb - p.x * sb;
    out.x = p.z * sb + p.x * cb;
    out.y = p.y * ca - t * sa;
    out.z = t * ca + p.y * sa;
  } else {
    const double t = p.z * ca + p.y * sa;
    out.x = t * sb + p.x * cb;
    out.y = p.y * ca - p.z * sa;
    out.z = t * cb - p.x * sb;
  }
  return out;
}

void Simple3D::Project(const Point3D& rotated, const IRECT& r, double zoom, double& px, double& py) const {
  // Pixels per scene unit: a 200 by 100 rectangle at zoom 1.5 gives 100 * 0.4 * 1.5 = 60. The
  // shorter side counts, so the scene is not stretched.
  const double s = std::min(r.W(), r.H()) * 0.4 * zoom;
  px = r.MW() + s * (MirrorX ? -rotated.x : rotated.x);
  // Subtracted because screen y grows downwards while scene y grows upwards.
  py = r.MH() - s * rotated.y;
}

// Points exactly on an edge count as inside. A code holds at most one horizontal and one vertical
// side.
int32_t Simple3D::OutCode(double x, double y, const IRECT& r) {
  int32_t code = kInside;
  if (x < r.L) {
    code |= kLeft;
  } else if (x > r.R) {
    code |= kRight;
  }
  if (y < r.T) {
    code |= kAbove;
  } else if (y > r.B) {
    code |= kBelow;
  }
  return code;
}

bool Simple3D::ClipLine(Segment& s, const IRECT& r) {
  // A NaN fails every comparison in OutCode and would pass as inside, so such segments are dropped
  // here.
  if (!std::isfinite(s.x0) || !std::isfinite(s.y0) || !std::isfinite(s.x1) || !std::isfinite(s.y1)) return false;
  int32_t c0 = OutCode(s.x0, s.y0, r);
  int32_t c1 = OutCode(s.x1, s.y1, r);
  // Each pass moves one end onto an edge it lies beyond; four passes per end
  // reach the rectangle or prove the segment misses it.
  for (int pass = 0; pass < 8; ++pass) {
    if ((c0 | c1) == 0) return true;
    // Both ends lie beyond the same edge, so no part can be visible.
    if ((c0 & c1) != 0) return false;
    // At least one code is not zero here, so the larger one belongs to an end that is outside.
    const bool moveFirst = c0 > c1;
    const int32_t code = moveFirst ? c0 : c1;
    double x = 0.0, y = 0.0;
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    if (code & kAbove) {
      y = r.T;
      // dy cannot be zero, as the other end is not beyond this edge. From (0, -50) to (100, 50)
      // with the top at 0, x becomes 0 + 100 * 50 / 100 = 50.
      x = s.x0 + dx * (r.T - s.y0) / dy;
    } else if (code & kBelow) {
      y = r.B;
      x = s.x0 + dx * (r.B - s.y0) / dy;
    } else if (code & kRight) {
      x = r.R;
      y = s.y0 + dy * (r.R - s.x0) / dx;
    } else {
      x = r.L;
      y = s.y0 + dy * (r.L - s.x0) / dx;
    }
    if (moveFirst) {
      s.x0 = x;
      s.y0 = y;
      c0 = OutCode(x, y, r);
    } else {
      s.x1 = x;
      s.y1 = y;
      c1 = OutCode(x, y, r);
    }
  }
  // The last pass may have brought the segment inside, so it is checked once more.
  return (c0 | c1) == 0;
}

int Simple3D::ObjectAlpha(const Object3D& object, double angleX, double angleY) const {
  if (!object.FadeByDistance) return object.Color.A;
  double sum = 0.0;
  for (const Point3D& p : object.Points) {
    const Point3D q = Rotate(p, angleX, angleY);
    // Rotation keeps lengths, so the mean is the points' distance from the origin at any angle.
    sum += std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  }
  const double mean = object.Points.empty() ? 0.0 : sum / static_cast<double>(object.Points.size());
  // A FadeBase of 1 and a mean distance of 3 give 128 - 30 = 98. The colour's own alpha plays no
  // part when fading.
  const double alpha = std::trunc(object.FadeBase * 128.0) - 10.0 * mean;
  // Written as a negation so that NaN also ends as 0.
  if (!(alpha > 0.0)) return 0;
  return static_cast<int>(std::min(alpha, 255.0));
}

void Simple3D::DrawAxis(ikit::igfx::IGfx& g, const IRECT& r, const Point3D& unit, const IColor& color, double angleX,
                        double angleY, double zoom) const {
  Segment s;
  Project(Rotate(Point3D{}, angleX, angleY), r, zoom, s.x0, s.y0);
  Project(Rotate(unit, angleX, angleY), r, zoom, s.x1, s.y1);
  if (!ClipLine(s, r)) return;
  g.DrawLine(color, static_cast<float>(s.x0), static_cast<float>(s.y0), static_cast<float>(s.x1),
             static_cast<float>(s.y1), nullptr, 3.f);
}

bool Simple3D::AddObjectPath(ikit::igfx::IGfx& g, const IRECT& r, const Object3D& object, double angleX,
                             double angleY, double zoom) const {
  bool any = false;
  double px = 0.0, py = 0.0;
  // Needs at least one point; DrawObject turns away objects with fewer than two.
  Project(Rotate(object.Points[0], angleX, angleY), r, zoom, px, py);
  for (size_t i = 1; i < object.Points.size(); ++i) {
    Segment s{px, py, 0.0, 0.0};
    Project(Rotate(object.Points[i], angleX, angleY), r, zoom, s.x1, s.y1);
    // Taken before clipping, which moves the ends of s; the next segment must start at the true
    // point or it would change direction.
    px = s.x1;
    py = s.y1;
    if (!ClipLine(s, r)) continue;
    // Every visible piece starts its own subpath, so clipped parts leave gaps instead of being
    // bridged.
    g.PathMoveTo(static_cast<float>(s.x0), static_cast<float>(s.y0));
    g.PathLineTo(static_cast<float>(s.x1), static_cast<float>(s.y1));
    any = true;
  }
  return any;
}

void Simple3D::DrawObject(ikit::igfx::IGfx& g, const IRECT& r, const Object3D& object, double angleX, double angleY,
                          double zoom) const {
  if (object.Points.size() < 2) return;
  const int alpha = ObjectAlpha(object, angleX, angleY);
  if (alpha <= 0) return;
  g.PathClear();
  if (!AddObjectPath(g, r, object, angleX, angleY, zoom)) return;
  const IColor c(alpha, object.Color.R, object.Color.G, object.Color.B);
  g.PathStroke(ikit::igfx::IPattern(c), object.Thickness, ikit::igfx::IStrokeStyle(), nullptr);
}

void Simple3D::Draw(ikit::igfx::IGfx& g, IRECT r, std::vector<int32_t> ids, std::vector<Object3D> extra,
                    double angleX, double angleY, double zoom) {
  if (angleX == kStored) angleX = rotX;
  if (angleY == kStored) angleY = rotY;
  if (zoom == kStored) zoom = cameraZoom;
  // Returning here also keeps BeginLayer and EndLayer paired.
  if (!(r.W() > 0.f) || !(r.H() > 0.f)) return;  // every segment would be clipped away
  if (!HideAxes) {
    DrawAxis(g, r, {1, 0, 0}, IColor(255, 255, 0, 0), angleX, angleY, zoom);
    DrawAxis(g, r, {0, 1, 0}, IColor(255, 0, 255, 0), angleX, angleY, zoom);
    DrawAxis(g, r, {0, 0, 1}, IColor(255, 0, 0, 255), angleX, angleY, zoom);
  }
  g.BeginLayer(nullptr, r);
  for (const std::shared_ptr<Object3D>& object : Objects) {
    if (!object) continue;
    // An empty id list selects all stored objects; the extra objects are drawn whatever the list
    // says.
    if (!ids.empty() && std::find(ids.begin(), ids.end(), object->Id) == ids.end()) continue;
    DrawObject(g, r, *object, angleX, angleY, zoom);
  }
  for (const Object3D& object : extra) DrawObject(g, r, object, angleX, angleY, zoom);
  ikit::igfx::ILayerPtr layer = g.EndLayer();
  if (layer) g.PaintLayer(layer, nullptr);
}

}  // namespace VELMOR
