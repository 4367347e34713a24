// SVG path data, basic shapes and transform lists as cubic outlines.
// Thread: any.
#include "platform/kit/KitSvgGeometry.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace kit::svg {
namespace {

// Reads SVG path data, point lists and transform lists, and writes outlines and matrices.
// AppendPathData runs the command loop over a Scanner, DrawSegment reads and draws one segment,
// and PathPen carries the position and the last control point from one segment to the next. Lines,
// quadratics and arcs are all converted to cubics, so the outlines hold only move, cubic and close
// verbs. Segments drawn before an error stay in the output path.
constexpr double kPi = 3.14159265358979323846;
// Control distance of a quarter circle drawn with one cubic.
constexpr float kKappa = 0.5522847498f;

// Works on a view and copies nothing up front, so the text must outlive the scanner. Blanks and
// commas are skipped in any number, so "1,,2" reads as 1 and 2.
class Scanner {
 public:
  explicit Scanner(std::string_view t) : mText(t) {}
  void SkipSeparators() {
    while (mPos < mText.size() && (std::isspace(static_cast<unsigned char>(mText[mPos])) || mText[mPos] == ','))
      ++mPos;
  }
  bool AtEnd() {
    SkipSeparators();
    return mPos >= mText.size();
  }
  char Peek() {
    SkipSeparators();
    return mPos < mText.size() ? mText[mPos] : '\0';
  }
  // Neither skips separators nor tests for the end, so it may only be called right after Peek has
  // returned a character.
  char Take() { return mText[mPos++]; }
  bool NextIsNumber() {
    const char c = Peek();
    // Looks at the first character only; Number can still fail, as it does on "-x".
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
  }
  // An SVG number: sign, digits, fraction, exponent ("1.5.5" reads 1.5 then .5).
  bool Number(float& out) {
    SkipSeparators();
    const size_t start = mPos;
    size_t p = mPos;
    if (p < mText.size() && (mText[p] == '+' || mText[p] == '-')) ++p;
    bool digits = false;
    while (p < mText.size() && std::isdigit(static_cast<unsigned char>(mText[p]))) ++p, digits = true;
    if (p < mText.size() && mText[p] == '.') {
      ++p;
      while (p < mText.size() && std::isdigit(static_cast<unsigned char>(mText[p]))) ++p, digits = true;
    }
    // A lone sign or point is not a number. The position then stays at its first character.
    if (!digits) return false;
    if (p < mText.size() && (mText[p] == 'e' || mText[p] == 'E')) {
      // The exponent is taken only when a digit follows the letter and optional sign: "2em" reads
      // 2 and leaves "em" in place.
      size_t q = p + 1;
      if (q < mText.size() && (mText[q] == '+' || mText[q] == '-')) ++q;
      if (q < mText.size() && std::isdigit(static_cast<unsigned char>(mText[q]))) {
        while (q < mText.size() && std::isdigit(static_cast<unsigned char>(mText[q]))) ++q;
        p = q;
      }
    }
    // strtof needs a terminated string, which a view does not promise; the copy also limits it to
    // the characters scanned above.
    out = std::strtof(std::string(mText.substr(start, p - start)).c_str(), nullptr);
    mPos = p;
    // A number too large for a float, such as "1e99", becomes infinity and is refused, although
    // the position has already moved past it.
    return std::isfinite(out);
  }
  // Arc flags may be written without separators ("a1 1 0 01 5 5").
  bool Flag(bool& out) {
    SkipSeparators();
    if (mPos < mText.size() && (mText[mPos] == '0' || mText[mPos] == '1')) {
      out = mText[mPos++] == '1';
      return true;
    }
    return false;
  }

 private:
  std::string_view mText;
  size_t mPos = 0;
};

// The control points sit at one third and two thirds of the way, which keeps the curve straight
// and evenly paced: from 0 to 9 they are 3 and 6.
void LineAsCubic(Path& out, Point from, Point to) {
  out.CubicTo(from.x + (to.x - from.x) / 3.f, from.y + (to.y - from.y) / 3.f, from.x + 2.f * (to.x - from.x) / 3.f,
              from.y + 2.f * (to.y - from.y) / 3.f, to.x, to.y);
}

// The same curve written one degree higher, with no loss of shape: each control point lies two
// thirds of the way from its end to c. Ends 0 and 6 with c = 3 give 2 and 4.
void QuadAsCubic(Path& out, Point from, Point c, Point to) {
  out.CubicTo(from.x + 2.f / 3.f * (c.x - from.x), from.y + 2.f / 3.f * (c.y - from.y), to.x + 2.f / 3.f * (c.x - to.x),
              to.y + 2.f / 3.f * (c.y - to.y), to.x, to.y);
}

// Elliptical arc from `from` to `to` as cubics (endpoint to centre
// parameterisation, radii scaled up when too small to reach).
void ArcAsCubics(Path& out, Point from, float rxIn, float ryIn, float angleDeg, bool large, bool sweep, Point to) {
  double rx = std::fabs(rxIn), ry = std::fabs(ryIn);
  // Radii near 0 would be divided by below, and equal ends do not determine a centre. Both cases
  // become a line, of zero length for equal ends.
  if (rx < 1e-6 || ry < 1e-6 || (from.x == to.x && from.y == to.y)) {
    LineAsCubic(out, from, to);
    return;
  }
  const double phi = angleDeg * kPi / 180.0;
  const double cosP = std::cos(phi), sinP = std::sin(phi);
  const double dx = (from.x - to.x) / 2.0, dy = (from.y - to.y) / 2.0;
  // Half the chord, turned into the ellipse's own axes, where the arc can be solved without its
  // rotation.
  const double x1 = cosP * dx + sinP * dy, y1 = -sinP * dx + cosP * dy;
  // Above 1 the ellipse is too small to reach both ends. From (0, 0) to (10, 0) with radii of 1
  // lambda is 25, so both radii grow by 5 and just span the chord.
  const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  // After such scaling num should be 0 but may round to slightly below; the test keeps the root
  // real and puts the centre at the chord's middle.
  double coef = den > 0 && num > 0 ? std::sqrt(num / den) : 0.0;
  // Two centres fit the same ends and radii, one on each side of the chord; the two flags together
  // pick the side.
  if (large == sweep) coef = -coef;
  const double cx1 = coef * rx * y1 / ry, cy1 = -coef * ry * x1 / rx;
  const double cx = cosP * cx1 - sinP * cy1 + (from.x + to.x) / 2.0;
  const double cy = sinP * cx1 + cosP * cy1 + (from.y + to.y) / 2.0;
  auto angle = [](double ux, double uy, double vx, double vy) {
    // The signed angle from u to v, between -pi and pi.
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double theta1 = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
  double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
  // A full turn is added or removed until the direction agrees with the flag: -90 degrees with
  // sweep set becomes 270.
  if (!sweep && delta > 0) delta -= 2 * kPi;
  if (sweep && delta < 0) delta += 2 * kPi;
  // No cubic spans more than a quarter turn. The small subtraction stops rounding from adding a
  // piece, so a half turn gives 2 and not 3.
  const int segments = static_cast<int>(std::ceil(std::fabs(delta) / (kPi / 2) - 1e-9));
  const double step = delta / std::max(segments, 1);
  // Handle length on the unit circle for one step; for a quarter turn it is about 0.5523, the same
  // as kKappa.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  double t = theta1;
  // Takes a point of the unit circle to the ellipse: scaled by the radii, rotated by phi, then
  // moved to the centre.
  auto map = [&](double ex, double ey) {
    return Point{static_cast<float>(cosP * rx * ex - sinP * ry * ey + cx),
                 static_cast<float>(sinP * rx * ex + cosP * ry * ey + cy)};
  };
  for (int i = 0; i < segments; ++i) {
    const double c0 = std::cos(t), s0 = std::sin(t), c1 = std::cos(t + step), s1 = std::sin(t + step);
    const Point p1 = map(c0 - k * s0, s0 + k * c0);
    const Point p2 = map(c1 + k * s1, s1 - k * c1);
    // The last piece ends on `to` itself, so rounding leaves no gap before the next segment.
    const Point p3 = i + 1 == segments ? to : map(c1, s1);
    out.CubicTo(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
    t += step;
  }
}

// The pen of a path text: where it stands, where its figure began, the last
// control point (the smooth curves mirror it), the last command and whether
// a figure is open.
struct PathPen {
  Path& out;
  Point cur{}, start{}, lastCtrl{};
  char lastCmd = 0;
  bool open = false;

  void MoveTo(Point p) {
    out.MoveTo(p.x, p.y);
    cur = start = p;
    open = true;
  }
  // A segment after a close starts a figure where the close left the pen.
  void EnsureOpen() {
    // After "M0 0 L9 0 L9 9 Z" a following "L5 5" starts a new figure at (0, 0).
    if (!open) MoveTo(cur);
  }
  // The first control point of a smooth curve: the last one mirrored at the
  // pen after a curve of the same kind (`a` or `b`), else the pen itself.
  Point Mirrored(char a, char b) const {
    // With the pen at (10, 10) and the last control point at (8, 6) the mirrored one is (12, 14).
    return (lastCmd == a || lastCmd == b) ? Point{2 * cur.x - lastCtrl.x, 2 * cur.y - lastCtrl.y} : cur;
  }
  void Close() {
    // A second Z in a row adds no further close verb.
    if (open) out.Close();
    open = false;
    cur = start;
    lastCmd = 'Z';
  }
};

// Reads one segment of drawing command `up` (L H V C S Q T A; relative to
// the pen when `rel`) and draws it; false when its numbers cannot be read or
// the command is none of these.
bool DrawSegment(char up, bool rel, Scanner& s, PathPen& pen) {
  Path& out = pen.out;
  Point& cur = pen.cur;
  // Every point of a relative segment counts from where the pen stood before the segment, control
  // points included, so this is a copy taken before cur changes.
  const Point base = rel ? cur : Point{0.f, 0.f};
  float v[7];
  // Each case reads all its numbers before it opens a figure or draws, so a segment cut short adds
  // nothing to the path.
  auto read = [&](int n) {
    for (int i = 0; i < n; ++i)
      if (!s.Number(v[i])) return false;
    return true;
  };
  switch (up) {
    case 'L':
      if (!read(2)) return false;
      pen.EnsureOpen();
      LineAsCubic(out, cur, {base.x + v[0], base.y + v[1]});
      cur = {base.x + v[0], base.y + v[1]};
      return true;
    case 'H':
      if (!read(1)) return false;
      pen.EnsureOpen();
      LineAsCubic(out, cur, {(rel ? cur.x : 0.f) + v[0], cur.y});
      cur.x = (rel ? cur.x : 0.f) + v[0];
      return true;
    case 'V':
      if (!read(1)) return false;
      pen.EnsureOpen();
      LineAsCubic(out, cur, {cur.x, (rel ? cur.y : 0.f) + v[0]});
      cur.y = (rel ? cur.y : 0.f) + v[0];
      return true;
    case 'C':
    case 'S': {
      const bool smooth = up == 'S';
      if (!read(smooth ? 4 : 6)) return false;
      pen.EnsureOpen();
      // The smooth form omits the first control point, so its remaining numbers begin at v[0]
      // instead of v[2].
      const float* rest = smooth ? v : v + 2;
      const Point c1 = smooth ? pen.Mirrored('C', 'S') : Point{base.x + v[0], base.y + v[1]};
      const Point c2{base.x + rest[0], base.y + rest[1]}, p{base.x + rest[2], base.y + rest[3]};
      out.CubicTo(c1.x, c1.y, c2.x, c2.y, p.x, p.y);
      // Lines and arcs leave this value stale, which is harmless because Mirrored uses it only
      // when the last command was a matching curve.
      pen.lastCtrl = c2;
      cur = p;
      return true;
    }
    case 'Q':
    case 'T': {
      const bool smooth = up == 'T';
      if (!read(smooth ? 2 : 4)) return false;
      pen.EnsureOpen();
      const float* rest = smooth ? v : v + 2;
      const Point c = smooth ? pen.Mirrored('Q', 'T') : Point{base.x + v[0], base.y + v[1]};
      const Point p{base.x + rest[0], base.y + rest[1]};
      QuadAsCubic(out, cur, c, p);
      // For T this stores the mirrored point itself, so a chain of T commands keeps mirroring from
      // one to the next.
      pen.lastCtrl = c;
      cur = p;
      return true;
    }
    case 'A': {
      bool large = false, sweep = false;
      // The chain of tests reads in the order of the text: radii, angle, two flags, end point. The
      // flags need Flag, as Number would take "01" for a single number.
      if (!s.Number(v[0]) || !s.Number(v[1]) || !s.Number(v[2]) || !s.Flag(large) || !s.Flag(sweep) ||
          !s.Number(v[3]) || !s.Number(v[4]))
        return false;
      pen.EnsureOpen();
      const Point p{base.x + v[3], base.y + v[4]};
      ArcAsCubics(out, cur, v[0], v[1], v[2], large, sweep, p);
      cur = p;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

bool AppendPathData(std::string_view data, Path& out) {
  Scanner s(data);
  PathPen pen{out};
  char cmd = 0;
  while (!s.AtEnd()) {
    // A letter replaces the current command; otherwise cmd is kept, so "L1 2 3 4" draws two lines.
    // Numbers with no command in force end the reading.
    if (std::isalpha(static_cast<unsigned char>(s.Peek()))) {
      cmd = s.Take();
    } else if (!cmd || !s.NextIsNumber()) {
      return false;
    }
    const bool rel = std::islower(static_cast<unsigned char>(cmd)) != 0;
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
    if (up == 'M') {
      float x = 0.f, y = 0.f;
      if (!s.Number(x) || !s.Number(y)) return false;
      const Point base = rel ? pen.cur : Point{0.f, 0.f};
      pen.MoveTo({base.x + x, base.y + y});
      cmd = rel ? 'l' : 'L';  // further pairs are line-tos
      pen.lastCmd = 'M';
      continue;
    }
    if (up == 'Z') {
      pen.Close();
      cmd = 0;  // numbers may not follow a close
      continue;
    }
    if (!DrawSegment(up, rel, s, pen)) return false;
    // Set only after drawing, because Mirrored has to see the command before this one.
    pen.lastCmd = up;
  }
  return true;
}

void AppendRect(float x, float y, float w, float h, float rx, float ry, Path& out) {
  if (w <= 0 || h <= 0) return;
  if (rx < 0) rx = 0;
  if (ry < 0) ry = 0;
  // A radius given alone serves both axes: rx = 4 without ry gives 4 and 4. After these two lines
  // the radii are either both 0 or both positive, so testing rx alone is enough for the corners
  // below.
  if (rx > 0 && ry == 0) ry = rx;
  if (ry > 0 && rx == 0) rx = ry;
  // Corners may not overlap: a width of 10 limits rx = 8 to 5, and the straight edge between them
  // shrinks to zero length but is still written.
  rx = std::min(rx, w / 2);
  ry = std::min(ry, h / 2);
  out.MoveTo(x + rx, y);
  LineAsCubic(out, {x + rx, y}, {x + w - rx, y});
  if (rx > 0) out.CubicTo(x + w - rx + rx * kKappa, y, x + w, y + ry - ry * kKappa, x + w, y + ry);
  LineAsCubic(out, {x + w, y + ry}, {x + w, y + h - ry});
  if (rx > 0) out.CubicTo(x + w, y + h - ry + ry * kKappa, x + w - rx + rx * kKappa, y + h, x + w - rx, y + h);
  LineAsCubic(out, {x + w - rx, y + h}, {x + rx, y + h});
  if (rx > 0) out.CubicTo(x + rx - rx * kKappa, y + h, x, y + h - ry + ry * kKappa, x, y + h - ry);
  LineAsCubic(out, {x, y + h - ry}, {x, y + ry});
  if (rx > 0) out.CubicTo(x, y + ry - ry * kKappa, x + rx - rx * kKappa, y, x + rx, y);
  out.Close();
}

// Four quarter curves starting at the rightmost point and passing through the point at cy + ry
// first. A radius that is not positive adds nothing, so the path stays empty.
void AppendEllipse(float cx, float cy, float rx, float ry, Path& out) {
  if (rx <= 0 || ry <= 0) return;
  out.MoveTo(cx + rx, cy);
  out.CubicTo(cx + rx, cy + ry * kKappa, cx + rx * kKappa, cy + ry, cx, cy + ry);
  out.CubicTo(cx - rx * kKappa, cy + ry, cx - rx, cy + ry * kKappa, cx - rx, cy);
  out.CubicTo(cx - rx, cy - ry * kKappa, cx - rx * kKappa, cy - ry, cx, cy - ry);
  out.CubicTo(cx + rx * kKappa, cy - ry, cx + rx, cy - ry * kKappa, cx + rx, cy);
  out.Close();
}

// The figure is left open, so a stroke gets caps at its two ends.
void AppendLine(float x1, float y1, float x2, float y2, Path& out) {
  out.MoveTo(x1, y1);
  LineAsCubic(out, {x1, y1}, {x2, y2});
}

// Stops at the first text that is not a number and keeps what came before: "0 0 24px 24" gives
// three values, which OpenRoot then refuses as a viewBox.
std::vector<float> ParseNumbers(std::string_view text) {
  std::vector<float> values;
  Scanner s(text);
  float v = 0;
  while (!s.AtEnd() && s.Number(v)) values.push_back(v);
  return values;
}

void AppendPoints(std::string_view points, bool close, Path& out) {
  const std::vector<float> v = ParseNumbers(points);
  if (v.size() < 4) return;  // fewer than two points draw nothing
  out.MoveTo(v[0], v[1]);
  Point prev{v[0], v[1]};
  // A number left without a partner is ignored: "0 0 5 5 9" draws one line.
  for (size_t i = 2; i + 1 < v.size(); i += 2) {
    LineAsCubic(out, prev, {v[i], v[i + 1]});
    prev = {v[i], v[i + 1]};
  }
  if (close) {
    // The closing edge is written out as a cubic too, instead of being left to the close verb.
    LineAsCubic(out, prev, {v[0], v[1]});
    out.Close();
  }
}

// All or nothing: one unknown name, wrong number count or missing bracket makes the whole list the
// identity, even if earlier entries were readable.
Matrix ParseTransform(std::string_view text) {
  Matrix total;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && (std::isspace(static_cast<unsigned char>(text[pos])) || text[pos] == ',')) ++pos;
    if (pos >= text.size()) break;
    const size_t open = text.find('(', pos);
    const size_t close = open == std::string_view::npos ? open : text.find(')', open);
    if (close == std::string_view::npos) return Matrix{};
    std::string name(text.substr(pos, open - pos));
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
    const std::vector<float> a = ParseNumbers(text.substr(open + 1, close - open - 1));
    Matrix m;
    if (name == "matrix" && a.size() == 6) {
      // SVG lists the matrix by columns and MakeAll takes rows, hence the order 0, 2, 4, 1, 3, 5.
      m = Matrix::MakeAll(a[0], a[2], a[4], a[1], a[3], a[5]);
    } else if (name == "translate" && (a.size() == 1 || a.size() == 2)) {
      m = Matrix::Translate(a[0], a.size() == 2 ? a[1] : 0.f);
    } else if (name == "scale" && (a.size() == 1 || a.size() == 2)) {
      m = Matrix::Scale(a[0], a.size() == 2 ? a[1] : a[0]);
    } else if (name == "rotate" && (a.size() == 1 || a.size() == 3)) {
      m = Matrix::RotateDeg(a[0]);
      // The three-number form turns about a point: that point is moved to the origin, the rotation
      // applied, and the point moved back.
      if (a.size() == 3)
        m = Matrix::Concat(Matrix::Translate(a[1], a[2]), Matrix::Concat(m, Matrix::Translate(-a[1], -a[2])));
    } else if (name == "skewX" && a.size() == 1) {
      m = Matrix::MakeAll(1, std::tan(a[0] * kPi / 180.0), 0, 0, 1, 0);
    } else if (name == "skewY" && a.size() == 1) {
      m = Matrix::MakeAll(1, 0, 0, std::tan(a[0] * kPi / 180.0), 1, 0);
    } else {
      return Matrix{};
    }
    // "translate(10) scale(2)" takes x = 1 to 12, not to 22.
    total = Matrix::Concat(total, m);  // later transforms apply first
    pos = close + 1;
  }
  return total;
}

}  // namespace kit::svg
