// VELMOR::Simple3D: a minimal wire-frame view that shows stacks of waves in
// 3D. It keeps a list of polylines (Object3D), rotates every point by two
// angles in degrees, projects orthographically into a rectangle, clips each
// segment to it (Cohen-Sutherland) and strokes the result in one offscreen
// layer. It is not a plane: its owner embeds it, fills it, draws it from its
// own draw callback, turns and zooms it from its own gestures, and keeps its
// view in its state text as the element "3DViewPort".
// Thread: ui. Owns its objects (shared with owners that keep a handle to one).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/IColor.h"
#include "foundation/IRECT.h"
#include "render/View3DState.h"

namespace ikit::igfx {
class IGfx;
}

namespace VELMOR {

// Its turn, zoom and their text are its View3DState.
class Simple3D : public View3DState {
 public:
  struct Point3D {
    double x = 0.0, y = 0.0, z = 0.0;
    bool operator==(const Point3D&) const = default;
  };

  struct Object3D {
    std::vector<Point3D> Points;  // a polyline; fewer than 2 points draw nothing
    ikit::igfx::IColor Color{255, 255, 255, 255};  // alpha 0 hides the object
    float Thickness = 1.f;                          // stroke width in pixels
    bool FadeByDistance = false;  // alpha from the mean distance of the points
    float FadeBase = 0.25f;       // base of the computed alpha
    int32_t Id = -1;              // the owner's tag: draw filters and recolouring
  };

  // A 2D segment in pixels.
  struct Segment {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  };

  // Outcodes of a point against the clip rectangle.
  static constexpr int32_t kInside = 0, kLeft = 1, kRight = 2, kBelow = 4, kAbove = 8;
  // "Use the stored value" for the view arguments of Draw.
  static constexpr double kStored = -1.0;

  Simple3D();

  // Appends a shared copy; the pointer stays valid while it is in Objects.
  Object3D* AddObject(Object3D object);

  // Draws the axes (unless HideAxes), then every stored object whose Id is in
  // `ids` (all when empty), then the extra objects (never filtered), at the
  // given angles in degrees and zoom (kStored: the stored ones).
  void Draw(ikit::igfx::IGfx& g, ikit::igfx::IRECT r, std::vector<int32_t> ids = {},
            std::vector<Object3D> extra = {}, double angleX = kStored, double angleY = kStored,
            double zoom = kStored);

  // The point turned by the angles in degrees (RotateAroundGlobalAxis: first
  // about y, then about x; otherwise first about x, then about y).
  Point3D Rotate(const Point3D& p, double angleX, double angleY) const;
  Point3D Rotate(const Point3D& p) const { return Rotate(p, rotX, rotY); }
  // The rotated point's pixel: centre of r plus s * (x', -y') with
  // s = min(width, height) * 0.4 * zoom; x' mirrored when MirrorX.
  void Project(const Point3D& rotated, const ikit::igfx::IRECT& r, double zoom, double& px, double& py) const;
  // Cohen-Sutherland in double precision: shortens the segment to r; false
  // when no part of it lies inside (or a coordinate is not finite).
  static bool ClipLine(Segment& s, const ikit::igfx::IRECT& r);
  static int32_t OutCode(double x, double y, const ikit::igfx::IRECT& r);
  // The alpha an object is drawn with at these angles: its colour's, or with
  // FadeByDistance trunc(FadeBase * 128) - 10 * mean distance, in 0..255.
  int ObjectAlpha(const Object3D& object, double angleX, double angleY) const;

  bool HideAxes = true;
  bool InvertHorizontalDrag = false;  // for the owners' drag gestures; not read here
  // Restores the owner's initial view; the default sets 17, 45 and 1.5.
  std::function<void(Simple3D*)> ResetView;
  std::vector<std::shared_ptr<Object3D>> Objects;

 private:
  void DrawAxis(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r, const Point3D& unit, const ikit::igfx::IColor& color,
                double angleX, double angleY, double zoom) const;
  // Adds the object's visible segments to the path; true when any was added.
  bool AddObjectPath(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r, const Object3D& object, double angleX,
                     double angleY, double zoom) const;
  void DrawObject(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r, const Object3D& object, double angleX,
                  double angleY, double zoom) const;
};

}  // namespace VELMOR
