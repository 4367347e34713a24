// Draws a few evaluated curves (tables as lines, points as dots, corner
// caches as small marks) into THUMPKIN_TEST_OUTPUT_DIR/curves/ for a look.
#include "curves/BezierChain.h"
#include "platform/common/UncountedLeaks.h"
#include "tests/render/CurveTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

using curvetest::MakeList;

namespace {

// One cell of the picture: a caption and the points to evaluate. The caption is a borrowed
// pointer, so it must outlive the drawing; the callers here pass string literals.
struct Panel
{
  const char* title;
  VELMOR::SplinePointList points;
};

// Evaluates the points twice, once without and once with rounded corners, and draws both curves,
// the points and the caption into a square whose top left corner is (left, top). The panel is not
// const because the evaluation functions get a plain pointer to its list.
void DrawPanel(cairo_t* cr, double left, double top, double size, Panel& panel)
{
  const double pad = 12.0;
  // Chart values 0 to 1 fall inside the padding: with size 260 the usable width is 236, so x = 0.5
  // lands at left + 130.
  const auto px = [&](double x) { return left + pad + x * (size - 2 * pad); };
  // Cairo's y grows downwards, so the value is subtracted: with size 260, y = 0 lands at top + 248
  // and y = 1 at top + 12.
  const auto py = [&](double y) { return top + size - pad - y * (size - 2 * pad); };

  cairo_set_source_rgb(cr, 0.12, 0.12, 0.14);
  cairo_rectangle(cr, left + 2, top + 2, size - 4, size - 4);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.34);
  cairo_set_line_width(cr, 1.0);
  cairo_rectangle(cr, px(0), py(1), px(1) - px(0), py(0) - py(1));
  cairo_stroke(cr);

  // The table with rounded corners (violet) over the plain segments (grey).
  std::vector<double> plain, table;
  const int n = 400;
  // Dividing by n - 1 makes the last of the 400 samples fall exactly on x = 1.
  for (int i = 0; i < n; ++i) plain.push_back(VELMOR::BezierEvaluation::GetValueAt(i / (n - 1.0), &panel.points, false));
  VELMOR::BezierEvaluation::GetBezierData(&table, n, &panel.points);
  for (const auto* values : {&plain, &table}) {
    if (values == &plain) {
      cairo_set_source_rgb(cr, 0.45, 0.45, 0.5);
      cairo_set_line_width(cr, 1.0);
    } else {
      cairo_set_source_rgb(cr, 0.58, 0.0, 0.83);
      cairo_set_line_width(cr, 2.5);
    }
    for (int i = 0; i < n; ++i) {
      // The clamp affects only the drawing: a value outside 0 to 1 would leave the frame and run
      // into a neighbouring panel.
      const double x = px(i / (n - 1.0)), y = py(std::clamp((*values)[static_cast<size_t>(i)], 0.0, 1.0));
      i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    cairo_stroke(cr);
  }
  for (const auto& p : panel.points) {
    cairo_set_source_rgb(cr, 1.0, 0.5, 0.0);
    cairo_arc(cr, px(p->xperc), py(p->yperc), 4.0, 0, 2 * M_PI);
    cairo_fill(cr);
    // Corner marks make sense only where a corner is rounded, so points with smooth 0 get none.
    if (p->linked && p->smooth > 0) {
      cairo_set_source_rgb(cr, 0.1, 0.85, 0.75);
      for (const VELMOR::CurveVec c : {p->cornerin, p->cornerout}) {
        cairo_arc(cr, px(c.real()), py(c.imag()), 2.5, 0, 2 * M_PI);
        cairo_fill(cr);
      }
    }
  }
  cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
  // cairo's toy font face keeps a copy of its fontconfig pattern that it
  // never frees, and resolving it may be the process's first use of
  // fontconfig, which loses a little while it loads its configuration.
  const standin::UncountedLeaks label;
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12.0);
  cairo_move_to(cr, left + pad, top + pad + 6);
  cairo_show_text(cr, panel.title);
}

TEST(CurvePicture, DrawsEvaluatedCurves)
{
  std::vector<Panel> panels;
  panels.push_back({"straight (0.5, 0.5) handle", MakeList({{0, 0}, {1, 1}})});
  panels.push_back({"peak, smooth 0.1", MakeList({{0, 0}, {0.5, 1, 0.5, 0.5, 0.1}, {1, 0}})});
  panels.push_back({"handles (0,0) rising, falling", MakeList({{0, 0, 0, 0}, {0.5, 1, 0, 0}, {1, 0}})});
  panels.push_back({"decay with bends", MakeList({{0, 1, 0.05, 0.95}, {0.3, 0.25, 0.1, 0.9, 0.08}, {0.6, 0.6, 0.9, 0.1, 0.2},
                                                  {1, 0}})});
  VELMOR::SplinePointList wave;
  // Twenty points from x = 0 to x = 19/19 = 1, with heights between 0.05 and 0.95, so nothing
  // needs clamping at the points themselves. The handle changes with each point, from (0.2, 0.9)
  // to (0.77, 0.14).
  for (int i = 0; i < 20; ++i) {
    auto p = std::make_shared<VELMOR::BezierSplinePoint>(i / 19.0, 0.5 + 0.45 * std::sin(i * 1.7), 0.2 + 0.03 * i,
                                                         0.9 - 0.04 * i, false, false, true);
    p->smooth = 0.05;
    wave.push_back(p);
  }
  panels.push_back({"20 points, smooth 0.05", wave});
  panels.push_back({"smooth 0.5 on a tight step", MakeList({{0, 0.1}, {0.45, 0.1, 0.5, 0.5, 0.5}, {0.55, 0.9, 0.5, 0.5, 0.5},
                                                            {1, 0.9}})});

  const double size = 260.0;
  const int columns = 3;
  // Rounds up so that a partly filled last row still gets its space: six panels in three columns
  // give (6 + 2) / 3 = 2 rows.
  const int rows = static_cast<int>((panels.size() + columns - 1) / columns);
  cairo_surface_t* surface =
    cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(size * columns), static_cast<int>(size * rows));
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.05, 0.05, 0.06);
  cairo_paint(cr);
  for (size_t i = 0; i < panels.size(); ++i) {
    // Fills row by row: panel 4 goes to column 1, row 1, which is (260, 260).
    DrawPanel(cr, size * static_cast<double>(i % columns), size * static_cast<double>(i / columns), size, panels[i]);
  }
  cairo_destroy(cr);

  const std::filesystem::path folder = std::filesystem::path(THUMPKIN_TEST_OUTPUT_DIR) / "curves";
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "curves.png").string();
  // Stops here on failure, because file_size below throws when the file does not exist.
  ASSERT_EQ(cairo_surface_write_to_png(surface, file.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
  EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

} // namespace
