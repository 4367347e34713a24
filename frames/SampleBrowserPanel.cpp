// The sample browser's rows and options panel. Thread: ui (see SampleBrowserPanel.h).
#include "frames/SampleBrowserPanel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "devices/models/SamplerDevice.h"
#include "foundation/Files.h"
#include "graphics/IGfx.h"
#include "planes/RectHelpers.h"
#include "samples/AudioFile.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IText;

namespace {

const IColor kOptionsFill(255, 30, 28, 52);
const IColor kOptionsBorder(255, 90, 80, 150);
const IColor kOptionsChosenFill(255, 58, 54, 96);
const IColor kOptionsChosenText(255, 255, 255, 255);
const IColor kOptionsText(255, 0xd4, 0xcf, 0xe8);

// The size changes but the centre stays: with sx 0.9 a rectangle from 0 to 200 becomes 10 to 190.
IRECT ScaledAboutCentre(const IRECT& r, float sx, float sy) {
  const float cx = 0.5f * (r.L + r.R), cy = 0.5f * (r.T + r.B);
  const float hw = 0.5f * sx * r.W(), hh = 0.5f * sy * r.H();
  return IRECT(cx - hw, cy - hh, cx + hw, cy + hh);
}

// A row without the column gives an empty text. The length comparator reads that as -1, so such a
// row sorts before one that shows 00:00.000.
std::string BrowserCellText(const FileBrowser::FileItem& row, std::string_view column) {
  const FileBrowser::Column* cell = row.FindCell(column);
  return cell != nullptr ? cell->Text : std::string();
}

// Reads the unsigned whole number at text[pos...]; false without digits.
bool ReadLengthField(std::string_view text, size_t& pos, long long& out) {
  const char* first = text.data() + pos;
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(first, last, out);
  // from_chars takes a minus sign for a signed type, hence the test for a negative result. A
  // number too large for long long comes back as an error code and is refused too, and pos moves
  // only on success.
  if (ec != std::errc() || end == first || out < 0) return false;
  pos += static_cast<size_t>(end - first);
  return true;
}

}  // namespace

std::string SampleBrowserLengthText(double ms) {
  if (!std::isfinite(ms) || ms < 0.0) ms = 0.0;
  // The cap keeps the casts to long long below in range and the text well inside its 64
  // characters.
  ms = std::min(ms, 1.0e15);
  const double minutes = std::trunc(ms / 60000.0);
  const double seconds = std::trunc((ms - 60000.0 * minutes) / 1000.0);
  // For 65007 ms this gives 1 minute, 5 seconds and a rest of 7. For 59999.6 ms the rest rounds to
  // 1000, so the carry below turns 0 minutes 59 seconds into 01:00.000.
  double rest = std::round(ms - 60000.0 * minutes - 1000.0 * seconds);
  long long m = static_cast<long long>(minutes), s = static_cast<long long>(seconds);
  long long r = static_cast<long long>(rest);
  // A rest that rounds up to a whole second carries over.
  if (r >= 1000) {
    r -= 1000;
    if (++s >= 60) {
      s -= 60;
      ++m;
    }
  }
  char text[64];
  std::snprintf(text, sizeof text, "%02lld:%02lld.%03lld", m, s, r);
  return text;
}

double SampleBrowserLengthMs(std::string_view text) {
  size_t pos = 0;
  long long m = 0, s = 0, r = 0;
  // The size test comes before text[pos++], so a text that ends right after a number is refused
  // without reading past its end.
  if (!ReadLengthField(text, pos, m) || pos >= text.size() || text[pos++] != ':') return -1.0;
  if (!ReadLengthField(text, pos, s) || pos >= text.size() || text[pos++] != '.') return -1.0;
  if (!ReadLengthField(text, pos, r) || pos != text.size()) return -1.0;
  // The last field counts as whole milliseconds, which fits the three padded digits that
  // SampleBrowserLengthText writes: 01:05.007 gives 60000 + 5000 + 7 = 65007.
  return 60000.0 * static_cast<double>(m) + 1000.0 * static_cast<double>(s) + static_cast<double>(r);
}

void FillSampleBrowserRow(FileBrowser::FileItem& row) {
  AudioFile::Info info;
  (void)AudioFile::ReadInfo(row.GetPath().u16string(), info);
  row.SetColumnText("Name", WideToUtf8Text(info.FileName));
  row.SetColumnText("Length", SampleBrowserLengthText(info.LengthMs));
}

// The names compare byte by byte, so capitals come before small letters: "Zap" sorts before
// "kick".
bool SampleBrowserNameBefore(const FileBrowser::FileItem& a, const FileBrowser::FileItem& b) {
  return BrowserCellText(a, "Name") < BrowserCellText(b, "Name");
}

// Compared as text, 100:00.000 would come before 99:00.000, so both cells are turned back into
// milliseconds first.
bool SampleBrowserLengthBefore(const FileBrowser::FileItem& a, const FileBrowser::FileItem& b) {
  return SampleBrowserLengthMs(BrowserCellText(a, "Length")) < SampleBrowserLengthMs(BrowserCellText(b, "Length"));
}

void SampleBrowserOptions::Construct(VELMOR::Hub* hub, const std::string& name, SamplerDevice* owner) {
  Owner = owner;
  Fill = VelmorColor(kOptionsFill);
  Border = VelmorColor(kOptionsBorder);
  ChosenFill = VelmorColor(kOptionsChosenFill);
  ChosenText = VelmorColor(kOptionsChosenText);
  Text = VelmorColor(kOptionsText);
  Plane::Construct(hub, name + ":PL_BG", -1, nullptr, nullptr, nullptr, false);
  // DrawOptions paints the whole panel, so the plane's own style drawing is off.
  DrawStyle = false;
  Plane::Append(RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT&) {
    if (g != nullptr) DrawOptions(*g);
  });
  Plane::Append(RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) {
    PressAt(x, y);
  });
}

IRECT SampleBrowserOptions::Content(const IRECT& r) const {
  return Owner != nullptr ? ScaledAboutCentre(r, 0.9f, 0.8f) : r;
}

// With an owner the left half of the content is left for the label and the cells share the right
// half. Content 300 wide gives a span of 150, a pitch of 50 and options 40 wide with gaps of 10
// between them. PressAt and DrawOptions both use this layout, so what is drawn is also what can be
// pressed.
std::array<IRECT, 3> SampleBrowserOptions::LayoutOptions(const IRECT& r) const {
  const IRECT c = Content(r);
  const IRECT span = Owner != nullptr ? IRECT(c.L + 0.5f * c.W(), c.T, c.R, c.B) : c;
  std::array<IRECT, 3> cells;
  const float w = span.W() / 3.f;
  for (size_t k = 0; k < cells.size(); ++k) {
    const float left = span.L + w * static_cast<float>(k);
    const IRECT cell(left, c.T, left + w, c.B);
    const float cx = 0.5f * (cell.L + cell.R), cy = 0.5f * (c.T + c.B);
    cells[k] = IRECT(cx - 0.4f * w, cy - 0.4f * c.H(), cx + 0.4f * w, cy + 0.4f * c.H());
  }
  return cells;
}

int SampleBrowserOptions::Mode() const { return Owner != nullptr ? Owner->BrowserMode : OwnMode; }

void SampleBrowserOptions::SetMode(int mode) {
  // Modes are indexes into kNames, so a value outside 0 to 2 moves to the nearer end.
  mode = std::clamp(mode, 0, 2);
  if (Owner != nullptr) Owner->BrowserMode = mode;
  else OwnMode = mode;
}

void SampleBrowserOptions::PressAt(float x, float y) {
  const std::array<IRECT, 3> cells = LayoutOptions(Rect());
  for (size_t k = 0; k < cells.size(); ++k) {
    // A point in the gaps between the options matches no cell and changes nothing. A press on the
    // option already chosen still marks the owner's edit.
    if (!InsideInclusive(cells[k], x, y)) continue;
    SetMode(static_cast<int>(k));
    if (Owner != nullptr) Owner->interacted = true;
    Redraw();
    return;
  }
}

void SampleBrowserOptions::DrawOptions(IGfx& g) {
  const IRECT c = Content(Rect());
  const float corner = 0.1f * std::min(c.W(), c.H());
  g.FillRoundRect(Fill.GetColor(), c, corner);
  g.DrawRoundRect(Border.GetColor(), c, corner);
  const std::array<IRECT, 3> cells = LayoutOptions(Rect());
  float size = 10.f;
  for (size_t k = 0; k < cells.size(); ++k) {
    const IRECT& r = cells[k];
    // The last cell's text size is kept after the loop for the label, so the label and the option
    // names are equally large.
    size = 0.6f * r.H();
    const bool chosen = static_cast<int>(k) == Mode();
    if (chosen) g.FillRoundRect(ChosenFill.GetColor(), r, 0.2f * std::min(r.W(), r.H()));
    const IText style(size, chosen ? ChosenText.GetColor() : Text.GetColor());
    g.DrawMultiLineText(style, kNames[k], r);
  }
  if (Owner == nullptr) return;
  const IRECT label(c.L, c.T, c.L + 0.5f * c.W(), c.B);
  g.DrawMultiLineText(IText(size, Text.GetColor()), "work area length on select: ", label);
}

}  // namespace VELMOR
