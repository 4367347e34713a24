// Tests of the kit's SVG reader: document size, shapes with fill and stroke
// as cubic outlines, path data, basic shapes, transforms, colours, opacity,
// the even-odd rule, viewBox, malformed input; and drawing every embedded
// icon to PNG files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/kit/Kit.h"
#include "platform/kit/KitSvg.h"
#include "platform/kit/KitSvgGeometry.h"
#include "platform/win/WinResources.h"

namespace {

// The length goes along with the pointer, so an empty string reaches the reader as zero bytes. A
// refused document comes back as null, which callers check before they use the result.
kit::SVGDOMPtr Parse(const std::string& text) { return kit::SVGDOM::MakeFromData(text.data(), text.size()); }

// The default root has no viewBox, so one user unit is one output unit and bounds can be compared
// directly with the numbers in the markup.
std::string Doc(const std::string& body, const std::string& root = "width=\"24\" height=\"24\"") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root + ">" + body + "</svg>";
}

// Move, Cubic and Close pass, and so does a path with no verbs at all; callers therefore check the
// bounds too.
bool OnlyCubics(const kit::Path& p) {
  for (auto v : p.Verbs())
    if (v == kit::PathVerb::Line || v == kit::PathVerb::Quad) return false;
  return true;
}

void ExpectBounds(const kit::Rect& r, float l, float t, float rr, float b) {
  EXPECT_NEAR(r.left, l, 0.05f);
  EXPECT_NEAR(r.top, t, 0.05f);
  EXPECT_NEAR(r.right, rr, 0.05f);
  EXPECT_NEAR(r.bottom, b, 0.05f);
}

TEST(KitSvg, DocumentSizeFromAttributesOrViewBox) {
  // 12pt is 12 * 96 / 72 = 16 pixels. A percentage gives no size of its own, so the viewBox
  // supplies it; with neither, the size is 0 by 0.
  struct Case {
    const char* root;
    float w, h;
  } cases[] = {
      {"width=\"24\" height=\"16\"", 24, 16},
      {"width=\"24px\" height=\"12pt\"", 24, 16},
      {"viewBox=\"0 0 48 32\"", 48, 32},
      {"width=\"100%\" height=\"100%\" viewBox=\"0 0 10 20\"", 10, 20},
      {"", 0, 0},
      // A blank size counts as a missing one.
      {"width=\" \" height=\"\t\" viewBox=\"0 0 10 20\"", 10, 20},
      {"width=\"\" height=\"  \"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    auto dom = Parse(Doc("", c.root));
    ASSERT_NE(dom, nullptr);
    EXPECT_FLOAT_EQ(dom->ContainerSize().width, c.w);
    EXPECT_FLOAT_EQ(dom->ContainerSize().height, c.h);
  }
}

TEST(KitSvg, BasicShapesBecomeCubicOutlines) {
  // Rounded corners leave a rect's bounds alone, since its sides still touch them. In the last row
  // the pairs after the relative m are implicit relative lines, and a minus sign also separates
  // numbers: 2,2 then 12,2 then 12,12 then 2,12.
  struct Case {
    const char* element;
    float l, t, r, b;
  } cases[] = {
      {"<rect x=\"2\" y=\"3\" width=\"10\" height=\"5\"/>", 2, 3, 12, 8},
      {"<rect x=\"2\" y=\"3\" width=\"10\" height=\"5\" rx=\"2\"/>", 2, 3, 12, 8},
      {"<circle cx=\"12\" cy=\"12\" r=\"5\"/>", 7, 7, 17, 17},
      {"<ellipse cx=\"12\" cy=\"12\" rx=\"5\" ry=\"2\"/>", 7, 10, 17, 14},
      {"<line x1=\"1\" y1=\"2\" x2=\"20\" y2=\"22\"/>", 1, 2, 20, 22},
      {"<polyline points=\"1,1 10,5 3 20\"/>", 1, 1, 10, 20},
      {"<polygon points=\"1,1 10,5 3,20\"/>", 1, 1, 10, 20},
      {"<path d=\"M2 2h10v10H2z\"/>", 2, 2, 12, 12},
      {"<path d=\"m2 2 10 0 0 10-10 0z\"/>", 2, 2, 12, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    auto dom = Parse(Doc(c.element));
    ASSERT_NE(dom, nullptr);
    // Fatal on failure, because the first shape is indexed next.
    ASSERT_EQ(dom->Shapes().size(), 1u);
    const kit::Path& p = dom->Shapes()[0].path;
    EXPECT_TRUE(OnlyCubics(p));
    ExpectBounds(p.Bounds(), c.l, c.t, c.r, c.b);
  }
}

TEST(KitSvg, PathDataCommands) {
  // In the second row s mirrors the control point 10,10 about 10,0 to 10,-10, hence the top of
  // -10. In the third, raising the quadratic to a cubic puts its controls two thirds of the way to
  // 5,10, at height 20/3, and T mirrors them to the other side. In M1.5.5 the second dot starts a
  // new number, 0.5.
  struct Case {
    const char* d;
    float l, t, r, b;
    bool ok;
  } cases[] = {  // bounds of the control points
      {"M0 0C0 10 10 10 10 0", 0, 0, 10, 10, true},
      {"M0 0c0 10 10 10 10 0s10-10 10 0", 0, -10, 20, 10, true},
      {"M0 0Q5 10 10 0T20 0", 0, -20.f / 3, 20, 20.f / 3, true},
      {"M0 10A10 10 0 0 1 20 10", 0, 0, 20, 10, true},
      {"M0 10a10 10 0 1 0 20 0", 0, 10, 20, 20, true},
      {"M1.5.5L3-2", 1.5f, -2, 3, 0.5f, true},
      {"M0 0L10 0 10 10 oops 20 20", 0, 0, 10, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    kit::Path p;
    // A failed read keeps the segments before the bad token, so the bounds are checked for that
    // row as well: the lines to 10,0 and 10,10 remain.
    EXPECT_EQ(kit::svg::AppendPathData(c.d, p), c.ok);
    EXPECT_TRUE(OnlyCubics(p));
    ExpectBounds(p.Bounds(), c.l, c.t, c.r, c.b);
  }
}

TEST(KitSvg, TransformsAndViewBoxApply) {
  auto dom = Parse(Doc("<g transform=\"translate(10 5)\"><rect width=\"4\" height=\"2\" transform=\"scale(2)\"/></g>"
                       "<rect width=\"10\" height=\"2\" transform=\"rotate(90)\"/>"
                       "<rect width=\"2\" height=\"2\" transform=\"matrix(1 0 0 1 3 4)\" stroke=\"red\"/>",
                       "width=\"48\" height=\"48\" viewBox=\"0 0 24 24\""));
  ASSERT_NE(dom, nullptr);
  ASSERT_EQ(dom->Shapes().size(), 3u);
  // The inner transform applies first: 4 by 2 scaled by 2 is 8 by 4, the group moves it to 10,5
  // through 18,9, and the viewBox doubles that, as 48 / 24 = 2.
  ExpectBounds(dom->Shapes()[0].path.Bounds(), 20, 10, 36, 18);
  // The rotation sends x,y to -y,x, so the 10 by 2 rect spans -2 to 0 across and 0 to 10 down
  // before the doubling.
  ExpectBounds(dom->Shapes()[1].path.Bounds(), -4, 0, 0, 20);
  ExpectBounds(dom->Shapes()[2].path.Bounds(), 6, 8, 10, 12);
  EXPECT_FLOAT_EQ(dom->Shapes()[2].strokeWidth, 2.f);  // stroke width 1 in units scaled by 2
}

TEST(KitSvg, ColoursOpacityAndFillRule) {
  auto dom = Parse(Doc(
      "<g fill=\"#0f0\" stroke=\"rgb(255, 0, 0)\" opacity=\"0.5\">"
      "<rect width=\"2\" height=\"2\"/>"
      "<rect width=\"2\" height=\"2\" fill=\"none\" stroke-opacity=\"0.5\" stroke-width=\"3\"/>"
      "<rect width=\"2\" height=\"2\" style=\"fill:#123456;fill-rule:evenodd;stroke:none\" fill=\"red\"/>"
      "</g><rect width=\"2\" height=\"2\" fill=\"navy\" fill-opacity=\"0.2\"/>"));
  ASSERT_NE(dom, nullptr);
  const auto& s = dom->Shapes();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_TRUE(s[0].hasFill);
  // Group opacity is folded into the alpha of each colour: 255 * 0.5 rounds to 0x80. A
  // stroke-opacity of 0.5 on top gives 255 * 0.25, rounded to 0x40, and a fill-opacity of 0.2
  // alone gives 51, which is 0x33.
  EXPECT_EQ(s[0].fill, 0x8000FF00u);
  EXPECT_TRUE(s[0].hasStroke);
  EXPECT_EQ(s[0].stroke, 0x80FF0000u);
  EXPECT_FALSE(s[1].hasFill);
  EXPECT_EQ(s[1].stroke, 0x40FF0000u);
  EXPECT_FLOAT_EQ(s[1].strokeWidth, 3.f);
  // The style attribute wins over the fill attribute of the same element, so red is not used.
  EXPECT_EQ(s[2].fill, 0x80123456u);
  EXPECT_FALSE(s[2].hasStroke);
  EXPECT_EQ(s[2].path.GetFillType(), kit::FillType::EvenOdd);
  EXPECT_EQ(s[3].fill, 0x33000080u);
  EXPECT_EQ(s[3].path.GetFillType(), kit::FillType::Winding);
}

TEST(KitSvg, MalformedDocumentsAreRefused) {
  const char* inputs[] = {"", "<svg", "<html><body/></html>", "not xml at all", "<svg><rect></svg>"};
  for (const char* in : inputs) {
    SCOPED_TRACE(in);
    EXPECT_EQ(Parse(in), nullptr);
  }
  // Unknown elements and defs are skipped, not fatal.
  auto dom = Parse(Doc("<defs><rect width=\"5\" height=\"5\"/></defs><text>x</text><rect width=\"1\" height=\"1\"/>"));
  ASSERT_NE(dom, nullptr);
  EXPECT_EQ(dom->Shapes().size(), 1u);
}

// Every embedded icon, drawn 8x on a dark tile, is written for a person to
// look at; each must paint something.
TEST(KitSvg, EveryIconDraws) {
  std::vector<std::u16string> names;
  EnumResourceNamesW(
      nullptr, u"SVG",
      [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
        // The callback is a plain function pointer and can capture nothing, so the vector's
        // address travels through the parameter. Returning TRUE keeps the enumeration going.
        reinterpret_cast<std::vector<std::u16string>*>(param)->push_back(name);
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&names));
  // The count is exact: adding or removing an embedded icon means changing it here.
  ASSERT_EQ(names.size(), 37u);
  const std::string dir = std::string(THUMPKIN_TEST_OUTPUT_DIR) + "/icons";
  std::filesystem::create_directories(dir);
  constexpr kit::Color kTile = 0xFF202428u;
  for (const auto& wide : names) {
    const std::string name(wide.begin(), wide.end());
    SCOPED_TRACE(name);
    HRSRC r = FindResourceW(nullptr, wide.c_str(), u"SVG");
    const void* bytes = LockResource(LoadResource(nullptr, r));
    auto dom = kit::SVGDOM::MakeFromData(bytes, SizeofResource(nullptr, r));
    ASSERT_NE(dom, nullptr);
    EXPECT_FLOAT_EQ(dom->ContainerSize().width, 24.f);
    EXPECT_FALSE(dom->Shapes().empty());
    auto surface = kit::Surface::MakeRaster(192, 192);
    kit::Canvas* canvas = surface->GetCanvas();
    canvas->Clear(kTile);
    canvas->Scale(8, 8);
    dom->Render(canvas);
    auto image = surface->MakeImageSnapshot();
    int painted = 0;
    // Every second pixel is sampled in both directions, 96 * 96 = 9216 in all.
    for (int y = 0; y < 192; y += 2)
      for (int x = 0; x < 192; x += 2)
        if (image->PixelAt(x, y) != kTile) ++painted;
    EXPECT_GT(painted, 100);
    // The resource name includes its own quotes, so five characters, .SVG and the closing quote,
    // are dropped at the end; the sixth accounts for the slash. What is left of the close icon's
    // name is B_CLOSE.
    const std::string file = name.substr(name.rfind('/') + 1, name.size() - name.rfind('/') - 6);
    image->EncodePNG(dir + "/" + file + ".png");
  }
}

TEST(KitSvg, IconPixelsLandWhereDrawn) {
  struct Case {
    const char16_t* name;
    int x, y;        // in icon units
    bool painted;
  } cases[] = {
      {u"\"../../../../VELMORCLASSES/IMG/B_CLOSE.SVG\"", 12, 12, true},     // the cross's centre
      {u"\"../../../../VELMORCLASSES/IMG/B_CLOSE.SVG\"", 12, 4, false},
      {u"\"../../../../VELMORCLASSES/IMG/B_CHIP.SVG\"", 12, 12, false},     // even-odd hole
      {u"\"../../../../VELMORCLASSES/IMG/B_CHIP.SVG\"", 10, 10, true},
      {u"\"../../../../VELMORCLASSES/IMG/B_MAGNIFIER.SVG\"", 17, 10, true},  // the ring
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x * 100 + c.y);
    HRSRC r = FindResourceW(nullptr, c.name, u"SVG");
    ASSERT_NE(r, nullptr);
    auto dom = kit::SVGDOM::MakeFromData(LockResource(LoadResource(nullptr, r)), SizeofResource(nullptr, r));
    ASSERT_NE(dom, nullptr);
    auto surface = kit::Surface::MakeRaster(96, 96);
    surface->GetCanvas()->Clear(kit::kBlack);
    surface->GetCanvas()->Scale(4, 4);
    dom->Render(surface->GetCanvas());
    // One icon unit is a block of 4 by 4 pixels, and the added 2 samples near its middle: unit
    // 12,4 reads pixel 50,18.
    const uint32_t px = surface->MakeImageSnapshot()->PixelAt(c.x * 4 + 2, c.y * 4 + 2);
    // The black background has no green, so a value above 128 can only come from the icon's own
    // paint.
    EXPECT_EQ(kit::ColorG(px) > 128, c.painted) << std::hex << px;
  }
}

}  // namespace
