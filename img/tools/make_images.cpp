// Build-time generator of the editor's PNG images: each is drawn here with
// Cairo from simple shapes, so the images are ours and reproducible.
// Thread: setup (a build-time command-line tool, one thread). Usage: make_images <out-dir>.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
  cairo_close_path(cr);
}

// The kick mark: a decaying sine that starts high in pitch, inside a ring.
void KickMark(cairo_t* cr, double cx, double cy, double radius) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
  cairo_set_source_rgb(cr, 1.0, 0.55, 0.1);
  cairo_set_line_width(cr, radius * 0.08);
  cairo_stroke(cr);
  const double w = radius * 1.4;
  for (int i = 0; i <= 200; ++i) {
    const double t = i / 200.0;
    const double phase = 2 * kPi * (3.0 * t + 2.0 * (1 - std::exp(-6 * t)));
    const double y = cy - radius * 0.6 * std::exp(-3.0 * t) * std::sin(phase);
    const double x = cx - w / 2 + w * t;
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
  cairo_set_line_width(cr, radius * 0.07);
  cairo_stroke(cr);
}

void DotwaveBackground(cairo_t* cr, int w, int h) {
  cairo_set_source_rgb(cr, 0.09, 0.09, 0.11);
  cairo_paint(cr);
  for (int row = 0; row < 5; ++row) {
    for (int x = 4; x < w; x += 8) {
      const double y = h * (0.2 + 0.15 * row) + 12 * std::sin(x * 0.02 + row * 0.9);
      cairo_arc(cr, x, y, 1.6, 0, 2 * kPi);
      cairo_set_source_rgba(cr, 0.3, 0.76, 0.97, 0.25 + 0.1 * row);
      cairo_fill(cr);
    }
  }
}

void Logo240(cairo_t* cr, int w, int h) {
  KickMark(cr, w / 2.0, h / 2.0, w * 0.42);
}

// The about page's square: the kick mark above the product name and version
// that the editor writes (from 0.41 to 0.52 of the height), a rule under
// them, and room for the credits strip near the bottom (0.8 to 0.98). The
// editor cuts it to its own rounded outline.
void AboutScreen(cairo_t* cr, int w, int h) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.16, 0.16, 0.19);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.06, 0.06, 0.08);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  KickMark(cr, w / 2.0, h * 0.24, h * 0.14);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.15);
  cairo_rectangle(cr, w * 0.15, h * 0.55, w * 0.7, 2);
  cairo_fill(cr);
}

// The framework's mark: three rising bars in a rounded frame.
void IkitLogo(cairo_t* cr, int w, int h) {
  RoundedRect(cr, 2, 2, w - 4, h - 4, 8);
  cairo_set_source_rgb(cr, 0.2, 0.22, 0.26);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.3, 0.76, 0.97);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  for (int i = 0; i < 3; ++i) {
    const double bh = (h - 16) * (0.4 + 0.3 * i);
    cairo_rectangle(cr, w * 0.3 + i * w * 0.15, h - 8 - bh, w * 0.1, bh);
  }
  cairo_fill(cr);
}

void OscopeBorder(cairo_t* cr, int w, int h) {
  RoundedRect(cr, 3, 3, w - 6, h - 6, 10);
  cairo_set_source_rgb(cr, 0.45, 0.47, 0.52);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
}

void OscopeBorderRight(cairo_t* cr, int w, int h) {
  cairo_move_to(cr, 0, 3);
  cairo_line_to(cr, w - 13, 3);
  cairo_arc(cr, w - 13, 13, 10, -kPi / 2, 0);
  cairo_line_to(cr, w - 3, h - 13);
  cairo_arc(cr, w - 13, h - 13, 10, 0, kPi / 2);
  cairo_line_to(cr, 0, h - 3);
  cairo_set_source_rgb(cr, 0.45, 0.47, 0.52);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
}

// A neutral plug-in format badge: a plug outline beside three stroked bars.
void FormatBadge(cairo_t* cr, int w, int h) {
  RoundedRect(cr, 1, 1, w - 2, h - 2, 6);
  cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  cairo_set_line_width(cr, 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  RoundedRect(cr, 12, h * 0.3, 24, h * 0.4, 4);
  cairo_stroke(cr);
  cairo_move_to(cr, 18, h * 0.3);
  cairo_line_to(cr, 18, h * 0.15);
  cairo_move_to(cr, 30, h * 0.3);
  cairo_line_to(cr, 30, h * 0.15);
  cairo_move_to(cr, 24, h * 0.7);
  cairo_line_to(cr, 24, h * 0.88);
  for (int i = 0; i < 3; ++i) {
    cairo_move_to(cr, 50 + i * 22, h * 0.25);
    cairo_line_to(cr, 50 + i * 22 + 12, h * 0.75);
  }
  cairo_stroke(cr);
}

bool Write(const std::string& dir, const char* file, int w, int h,
           const std::function<void(cairo_t*, int, int)>& draw) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  draw(cr, w, h);
  cairo_destroy(cr);
  const std::string path = dir + "/" + file;
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  if (!ok) std::fprintf(stderr, "make_images: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_images <out-dir>\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;
  ok &= Write(dir, "velmor_dotwave_bg.png", 600, 250, DotwaveBackground);
  ok &= Write(dir, "velmor_logo_240.png", 240, 240, Logo240);
  ok &= Write(dir, "velmor_plugin_about_screen.png", 600, 600, AboutScreen);
  ok &= Write(dir, "ikit_logo.png", 120, 48, IkitLogo);
  ok &= Write(dir, "oscope_border.png", 400, 200, OscopeBorder);
  ok &= Write(dir, "oscope_border_right.png", 40, 200, OscopeBorderRight);
  ok &= Write(dir, "vst_logo_steinberg.png", 120, 60, FormatBadge);
  return ok ? 0 : 1;
}
