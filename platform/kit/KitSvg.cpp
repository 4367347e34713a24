// The kit's SVG reader on expat: elements to shapes with inherited style,
// viewBox and transforms applied; drawing the shapes through the canvas.
// Thread: any (see KitSvg.h).
#include "platform/kit/KitSvg.h"

#include <expat.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/kit/KitCanvas.h"
#include "platform/kit/KitSvgGeometry.h"

namespace kit {
namespace {

// Turns SVG text into a flat list of shapes and draws that list. While expat parses, SvgReader
// gets each start and end tag and keeps a stack of inherited styles beside a count of skipped
// levels; a start tag raises exactly one of the two, and its end tag lowers the same one. AddShape
// bakes transforms and opacities into each shape, so Render needs no element tree. An unknown
// colour or broken path data does not fail the document.
std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

std::string LowerText(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The basic colour keywords plus the few extended names icons tend to use.
const std::map<std::string, Color>& NamedColors() {
  // Built on the first call, which the language runs once even when threads race, and only read
  // afterwards. Keys are lower case because ParseColor lowers its text before the lookup.
  static const std::map<std::string, Color> names = {
      {"black", 0xFF000000u},  {"white", 0xFFFFFFFFu},   {"red", 0xFFFF0000u},    {"lime", 0xFF00FF00u},
      {"green", 0xFF008000u},  {"blue", 0xFF0000FFu},    {"yellow", 0xFFFFFF00u}, {"cyan", 0xFF00FFFFu},
      {"aqua", 0xFF00FFFFu},   {"magenta", 0xFFFF00FFu}, {"fuchsia", 0xFFFF00FFu}, {"gray", 0xFF808080u},
      {"grey", 0xFF808080u},   {"silver", 0xFFC0C0C0u},  {"maroon", 0xFF800000u}, {"olive", 0xFF808000u},
      {"purple", 0xFF800080u}, {"teal", 0xFF008080u},    {"navy", 0xFF000080u},   {"orange", 0xFFFFA500u},
      {"darkgray", 0xFFA9A9A9u}, {"lightgray", 0xFFD3D3D3u}, {"transparent", 0x00000000u},
  };
  return names;
}

// Parses a paint: "none" gives false in `has`; unknown texts leave the paint unchanged.
bool ParseColor(const std::string& textIn, bool& has, Color& color) {
  const std::string text = LowerText(Trim(textIn));
  if (text == "none") {
    has = false;
    return true;
  }
  if (text == "currentcolor") {
    has = true;
    // No `color` property is tracked, so the keyword resolves to black.
    color = kBlack;
    return true;
  }
  if (!text.empty() && text[0] == '#') {
    const std::string hex = text.substr(1);
    for (char c : hex)
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    if (hex.size() == 3) {
      const unsigned v = static_cast<unsigned>(std::strtoul(hex.c_str(), nullptr, 16));
      // Each digit stands for itself doubled, which is a multiplication by 17: "#f80" gives 255,
      // 136, 0.
      const unsigned r = (v >> 8) & 15, g = (v >> 4) & 15, b = v & 15;
      color = ColorARGB(255, r * 17, g * 17, b * 17);
    } else if (hex.size() == 6) {
      color = 0xFF000000u | static_cast<Color>(std::strtoul(hex.c_str(), nullptr, 16));
    } else {
      return false;
    }
    has = true;
    return true;
  }
  if (text.rfind("rgb(", 0) == 0 && text.back() == ')') {
    // Five characters go, "rgb(" in front and ")" behind: "rgb(1,2,3)" leaves "1,2,3".
    const std::string inner = text.substr(4, text.size() - 5);
    std::vector<float> v;
    std::vector<bool> percent;
    size_t pos = 0;
    // Comparing with <= lets an empty part at the very end count as 0. The loop ends after three
    // parts, and whatever follows them is ignored.
    while (pos <= inner.size() && v.size() < 3) {
      size_t end = inner.find(',', pos);
      if (end == std::string::npos) end = inner.size();
      const std::string part = Trim(inner.substr(pos, end - pos));
      v.push_back(std::strtof(part.c_str(), nullptr));
      percent.push_back(!part.empty() && part.back() == '%');
      pos = end + 1;
    }
    if (v.size() != 3) return false;
    unsigned c[3];
    for (int i = 0; i < 3; ++i) {
      // Percentages are scaled so that 100% gives 255. Clamping comes before the conversion to
      // unsigned, so 300 gives 255 and -5 gives 0.
      float x = percent[i] ? v[i] * 2.55f : v[i];
      c[i] = static_cast<unsigned>(std::lround(std::fmin(255.f, std::fmax(0.f, x))));
    }
    color = ColorARGB(255, c[0], c[1], c[2]);
    has = true;
    return true;
  }
  auto it = NamedColors().find(text);
  if (it == NamedColors().end()) return false;
  color = it->second;
  // In the table only "transparent" has alpha 0. It acts like "none": the paint is switched off,
  // and a descendant can switch it on again by naming a colour.
  has = ColorA(color) != 0 || text != "transparent";
  return true;
}

// A length in document units; percentages give `percentOf`.
float ParseLength(const std::string& textIn, float percentOf = 0.f) {
  const std::string text = Trim(textIn);
  char* end = nullptr;
  // strtof leaves `end` at the first character it did not read, so the rest is the unit: "12.5mm"
  // splits into 12.5 and "mm". `end` points into `text`, which must stay alive until the unit is
  // copied.
  const float v = std::strtof(text.c_str(), &end);
  const std::string unit = Trim(end ? std::string_view(end) : std::string_view());
  if (unit == "%") return v * percentOf / 100.f;
  // Units are converted at 96 to the inch: 12pt gives 16, and both 1in and 25.4mm give 96.
  if (unit == "pt") return v * 96.f / 72.f;
  if (unit == "pc") return v * 16.f;
  if (unit == "mm") return v * 96.f / 25.4f;
  if (unit == "cm") return v * 96.f / 2.54f;
  if (unit == "in") return v * 96.f;
  // Plain numbers, "px" and unknown units end here with the number as written. Text that starts
  // with no number gives 0.
  return std::isfinite(v) ? v : 0.f;
}

float Clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

// Style inherited down the element tree.
struct Style {
  // These defaults are the style the root element starts from; every other element starts from a
  // copy of its parent's.
  bool hasFill = true;
  Color fill = kBlack;
  float fillOpacity = 1.f;
  bool hasStroke = false;
  Color stroke = kBlack;
  float strokeOpacity = 1.f;
  float strokeWidth = 1.f;
  StrokeCap cap = StrokeCap::Butt;
  StrokeJoin join = StrokeJoin::Miter;
  float miterLimit = 4.f;
  bool evenOdd = false;
  float opacity = 1.f;  // product of the element's and its groups' opacities
  Matrix transform;     // document units from this element's units
};

}  // namespace

// Stands outside the unnamed namespace because SVGDOM's friend declaration names kit::SvgReader.
// Inside it, this would be a different class with no access to mSize and mShapes.
class SvgReader {
 public:
  explicit SvgReader(SVGDOM& dom) : mDom(dom) {}

  // Static because expat is a C library that takes plain function pointers; `self` is the reader
  // given to XML_SetUserData.
  static void Start(void* self, const XML_Char* name, const XML_Char** attrs) {
    static_cast<SvgReader*>(self)->OnStart(name, attrs);
  }
  static void End(void* self, const XML_Char*) { static_cast<SvgReader*>(self)->OnEnd(); }

  // Still false after parsing when the outermost element was not an svg, which MakeFromData turns
  // into null.
  bool sawRoot = false;

 private:
  void OnStart(const char* rawName, const char** attrs) {
    std::string name = rawName;
    // The parser is created without namespace handling, so a prefix arrives as part of the name:
    // "svg:path" is treated as "path".
    if (const size_t colon = name.find(':'); colon != std::string::npos) name = name.substr(colon + 1);
    std::map<std::string, std::string> a;
    // expat passes names and values alternately and ends the array with a null name.
    for (int i = 0; attrs[i]; i += 2) a[attrs[i]] = attrs[i + 1];
    if (auto it = a.find("style"); it != a.end()) {
      // Declarations in the style attribute win over presentation attributes.
      const std::string& style = it->second;
      // Splits at semicolons and then at the first colon, trimming both halves. "fill: red;
      // stroke" sets fill to "red" and drops the second piece, which has no colon.
      size_t pos = 0;
      while (pos < style.size()) {
        size_t end = style.find(';', pos);
        if (end == std::string::npos) end = style.size();
        const std::string decl = style.substr(pos, end - pos);
        const size_t colon = decl.find(':');
        if (colon != std::string::npos) a[Trim(decl.substr(0, colon))] = Trim(decl.substr(colon + 1));
        pos = end + 1;
      }
    }

    // Inside a skipped subtree every start tag is counted, so the count is back at 0 exactly when
    // the subtree's own end tag arrives. A wrong root is counted as well, which skips any svg
    // nested in it and leaves sawRoot false.
    if (mSkipDepth > 0 || (!sawRoot && name != "svg")) {
      ++mSkipDepth;
      return;
    }
    // A copy, so changes made for this element reach its descendants but not its siblings.
    Style style = mStack.empty() ? Style{} : mStack.back();
    if (!sawRoot) {
      sawRoot = true;
      OpenRoot(a, style);
    } else if (name == "svg") {
      // A nested document is drawn as a group at its x, y.
      style.transform = Matrix::Concat(style.transform, Matrix::Translate(ParseLength(Get(a, "x")), ParseLength(Get(a, "y"))));
    } else if (name == "defs" || name == "title" || name == "desc" || name == "metadata" || name == "style" ||
               name == "linearGradient" || name == "radialGradient" || name == "clipPath" || name == "mask" ||
               name == "symbol" || name == "pattern" || name == "text" || name == "image" || name == "filter") {
      // Counting instead of pushing drops the whole subtree, so a path inside defs or a clipPath
      // is never added as a shape.
      ++mSkipDepth;
      return;
    }
    // Runs after OpenRoot or the nested offset has set the transform, so the element's own
    // transform attribute is applied to its points before those.
    ApplyStyle(a, style);
    // Pushed for shapes, groups and unknown elements alike, because OnEnd pops once for each end
    // tag outside a skipped subtree.
    mStack.push_back(style);
    if (name == "path" || name == "rect" || name == "circle" || name == "ellipse" || name == "line" ||
        name == "polyline" || name == "polygon")
      AddShape(name, a, style);
  }

  void OnEnd() {
    // Mirrors OnStart: while anything is being skipped, the end tag belongs to an element that
    // never pushed a style.
    if (mSkipDepth > 0) {
      --mSkipDepth;
      return;
    }
    if (!mStack.empty()) mStack.pop_back();
  }

  static std::string Get(const std::map<std::string, std::string>& a, const char* key) {
    auto it = a.find(key);
    return it == a.end() ? std::string() : it->second;
  }

  void OpenRoot(const std::map<std::string, std::string>& a, Style& style) {
    const std::vector<float> vb = svg::ParseNumbers(Get(a, "viewBox"));
    // A viewBox with a missing number or a size that is not positive is ignored, which also keeps
    // the divisions below away from 0.
    const bool hasViewBox = vb.size() == 4 && vb[2] > 0 && vb[3] > 0;
    // A missing, blank or percentage size takes the viewBox's (0 without one).
    const std::string w = Trim(Get(a, "width")), h = Trim(Get(a, "height"));
    float width = w.empty() || w.back() == '%' ? (hasViewBox ? vb[2] : 0.f) : ParseLength(w);
    float height = h.empty() || h.back() == '%' ? (hasViewBox ? vb[3] : 0.f) : ParseLength(h);
    mDom.mSize = {width, height};
    if (hasViewBox && width > 0 && height > 0) {
      // preserveAspectRatio="none" stretches; anything else meets, centred.
      const bool none = Trim(Get(a, "preserveAspectRatio")) == "none";
      // For viewBox "0 0 24 24" in a 48 x 96 document the factors are 2 and 4; meeting takes 2 for
      // both, which leaves tx = 0 and ty = (96 - 48) / 2 = 24.
      float sx = width / vb[2], sy = height / vb[3];
      if (!none) sx = sy = std::fmin(sx, sy);
      const float tx = (width - vb[2] * sx) / 2.f - vb[0] * sx;
      const float ty = (height - vb[3] * sy) / 2.f - vb[1] * sy;
      style.transform = Matrix::MakeAll(sx, 0, none ? -vb[0] * sx : tx, 0, sy, none ? -vb[1] * sy : ty);
    }
  }

  // The map is walked in key order, not document order. That is harmless to the result because
  // each key writes fields of its own.
  void ApplyStyle(const std::map<std::string, std::string>& a, Style& s) {
    for (const auto& [key, value] : a) {
      if (key == "fill") {
        // The returned flag is not needed: a text ParseColor does not know, such as a url()
        // reference, leaves the inherited paint in force.
        ParseColor(value, s.hasFill, s.fill);
      } else if (key == "stroke") {
        ParseColor(value, s.hasStroke, s.stroke);
      } else if (key == "fill-opacity") {
        s.fillOpacity = Clamp01(std::strtof(value.c_str(), nullptr));
      } else if (key == "stroke-opacity") {
        s.strokeOpacity = Clamp01(std::strtof(value.c_str(), nullptr));
      } else if (key == "opacity") {
        // Multiplied where the other properties replace, so a 0.5 group holding a 0.5 shape gives
        // 0.25. It is applied to each shape separately, so overlapping shapes of one group show
        // through each other.
        s.opacity *= Clamp01(std::strtof(value.c_str(), nullptr));
      } else if (key == "stroke-width") {
        s.strokeWidth = std::fmax(0.f, ParseLength(value));
      } else if (key == "stroke-linecap") {
        s.cap = value == "round" ? StrokeCap::Round : value == "square" ? StrokeCap::Square : StrokeCap::Butt;
      } else if (key == "stroke-linejoin") {
        s.join = value == "round" ? StrokeJoin::Round : value == "bevel" ? StrokeJoin::Bevel : StrokeJoin::Miter;
      } else if (key == "stroke-miterlimit") {
        s.miterLimit = std::fmax(1.f, std::strtof(value.c_str(), nullptr));
      } else if (key == "fill-rule") {
        s.evenOdd = Trim(value) == "evenodd";
      }
    }
    if (auto it = a.find("transform"); it != a.end())
      s.transform = Matrix::Concat(s.transform, svg::ParseTransform(it->second));
  }

  void AddShape(const std::string& name, const std::map<std::string, std::string>& a, const Style& s) {
    Path path;
    auto num = [&](const char* key) { return ParseLength(Get(a, key)); };
    if (name == "path") {
      // Whatever was read before an error stays in the path and is drawn, so the result is not
      // checked.
      svg::AppendPathData(Get(a, "d"), path);
    } else if (name == "rect") {
      // -1 marks a radius that is not given; AppendRect then takes it from the other one.
      svg::AppendRect(num("x"), num("y"), num("width"), num("height"), a.count("rx") ? num("rx") : -1.f,
                      a.count("ry") ? num("ry") : -1.f, path);
    } else if (name == "circle") {
      svg::AppendEllipse(num("cx"), num("cy"), num("r"), num("r"), path);
    } else if (name == "ellipse") {
      svg::AppendEllipse(num("cx"), num("cy"), num("rx"), num("ry"), path);
    } else if (name == "line") {
      svg::AppendLine(num("x1"), num("y1"), num("x2"), num("y2"), path);
    } else {
      svg::AppendPoints(Get(a, "points"), name == "polygon", path);
    }
    // Shapes without an outline, such as a rect of zero width or a circle without a radius, are
    // left out of the list.
    if (path.IsEmpty()) return;
    path.Transform(s.transform);
    SvgShape shape;
    shape.path = std::move(path);
    shape.path.SetFillType(s.evenOdd ? FillType::EvenOdd : FillType::Winding);
    // A line has no inside: it is never filled.
    shape.hasFill = s.hasFill && name != "line";
    // Only alpha is scaled and the colour channels stay as they are: 255 x 0.5 x 0.5 rounds to 64.
    shape.fill = (s.fill & 0x00FFFFFFu) |
                 (static_cast<Color>(std::lround(ColorA(s.fill) * s.fillOpacity * s.opacity)) << 24);
    shape.hasStroke = s.hasStroke && s.strokeWidth > 0.f;
    shape.stroke = (s.stroke & 0x00FFFFFFu) |
                   (static_cast<Color>(std::lround(ColorA(s.stroke) * s.strokeOpacity * s.opacity)) << 24);
    // Stroke widths scale with the transform (by the square root of its area factor).
    const double det = s.transform.sx * s.transform.sy - s.transform.kx * s.transform.ky;
    // An uneven scale still gives one width: scale(2, 8) has a determinant of 16, so a width of 1
    // becomes 4.
    shape.strokeWidth = s.strokeWidth * static_cast<float>(std::sqrt(std::fabs(det)));
    // A width squashed to 0 would draw as a hairline on the canvas.
    shape.hasStroke = shape.hasStroke && shape.strokeWidth > 0.f;
    shape.cap = s.cap;
    shape.join = s.join;
    shape.miterLimit = s.miterLimit;
    shape.id = Get(a, "id");
    mDom.mShapes.push_back(std::move(shape));
  }

  SVGDOM& mDom;
  // One entry for each open element that is not skipped; the last one is the parent style of the
  // next start tag.
  std::vector<Style> mStack;
  // Open elements in the current skipped subtree, its top element included; 0 when nothing is
  // being skipped.
  int mSkipDepth = 0;
};

SVGDOMPtr SVGDOM::MakeFromData(const void* data, size_t size) {
  // XML_Parse takes its length as an int, hence the upper bound.
  if (!data || size == 0 || size > 0x7FFFFFFF) return nullptr;
  auto dom = std::make_shared<SVGDOM>();
  SvgReader reader(*dom);
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (!parser) return nullptr;
  XML_SetUserData(parser, &reader);
  XML_SetElementHandler(parser, &SvgReader::Start, &SvgReader::End);
  // The whole text goes in as one final piece, so a document that breaks off early is an error.
  // Start and End run inside this call, while `reader` and `dom` are alive.
  const bool ok = XML_Parse(parser, static_cast<const char*>(data), static_cast<int>(size), XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(parser);
  // Tested after the parser is freed so that both outcomes release it. Shapes gathered before an
  // error are dropped with the document.
  if (!ok || !reader.sawRoot) return nullptr;
  return dom;
}

void SVGDOM::Render(Canvas* canvas) const {
  if (!canvas) return;
  // Shapes are drawn in document order, so later ones cover earlier ones, and each stroke goes
  // over its own fill.
  for (const SvgShape& shape : mShapes) {
    if (shape.hasFill && ColorA(shape.fill) > 0) {
      Paint paint;
      paint.antiAlias = true;
      paint.color = shape.fill;
      paint.style = PaintStyle::Fill;
      canvas->DrawPath(shape.path, paint);
    }
    if (shape.hasStroke && ColorA(shape.stroke) > 0) {
      Paint paint;
      paint.antiAlias = true;
      paint.color = shape.stroke;
      paint.style = PaintStyle::Stroke;
      // AddShape has already scaled this width into document units, the same units as the path.
      paint.strokeWidth = shape.strokeWidth;
      paint.cap = shape.cap;
      paint.join = shape.join;
      paint.miterLimit = shape.miterLimit;
      canvas->DrawPath(shape.path, paint);
    }
  }
}

}  // namespace kit
