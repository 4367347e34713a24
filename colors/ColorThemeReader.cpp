// The theme text reader: one entry per usable line, defaults for what a line
// lacks, never a failure. What a line needs, in order: "SetBaseColor", a
// quoted name, "GetGradient({" and the "}" that closes the stop list. The
// angle follows as ", <number>)"; links only when that ")" was found.
// Thread: any. Owns nothing.
#include <cctype>
#include <charconv>
#include <cmath>

#include "colors/ColorTheme.h"
#include "foundation/ColorFunctions.h"

namespace VELMOR {

namespace {

constexpr auto kNoPos = std::string_view::npos;
constexpr float kThemeDefaultAngle = 90.f;

// Theme numbers end at their "f"; a text without one is read whole.
float ThemeFieldNumber(std::string_view text, float fallback) {
  const size_t f = text.find('f');
  if (f != kNoPos) text = text.substr(0, f);
  float value = fallback;
  return ReadFiniteFloat(text, value) ? value : fallback;
}

// The text strictly between two positions (from + 1 up to to, or to the end
// of the text when `to` is missing).
std::string_view ThemeTextBetween(std::string_view text, size_t from, size_t to) {
  if (from == kNoPos || from + 1 > text.size()) return {};
  return to == kNoPos || to < from + 1 ? text.substr(from + 1) : text.substr(from + 1, to - from - 1);
}

// The stops of a stop list, on the line (0, 0) to (100, 0); at most 16.
ikit::igfx::IPattern ThemeStops(std::string_view rest) {
  ikit::igfx::IPattern pattern = NoStopPattern();
  static constexpr std::string_view kColorOpen = "WebColor(\"";
  while (rest.size() >= 10 && rest.find("IColorStop") != kNoPos) {
    const size_t w = rest.find(kColorOpen);
    if (w == kNoPos) break;
    const size_t colorStart = w + kColorOpen.size();
    const size_t e = rest.find("\")", colorStart > rest.size() ? rest.size() : colorStart);
    const std::string_view colorText =
        e == kNoPos ? rest.substr(std::min(colorStart, rest.size())) : rest.substr(colorStart, e - colorStart);
    const size_t k = e == kNoPos ? kNoPos : rest.find(',', e);
    const size_t t = k == kNoPos ? kNoPos : rest.find("f)", k);
    float offset = 0.f;
    if (k != kNoPos) ReadFiniteFloat(ThemeTextBetween(rest, k, t), offset);
    if (pattern.NStops() < ikit::igfx::kMaxPatternStops)
      pattern.AddStop(WebColor(std::string(colorText)), offset);
    // A stop not closed by "f)" is the last one this line gives.
    if (t == kNoPos) break;
    rest = rest.substr(t + 2);
  }
  return pattern;
}

// The links of a link text: every "{...}" item with a quoted output name.
std::vector<ColorTheme::OutputLink> ThemeLinks(std::string_view text) {
  std::vector<ColorTheme::OutputLink> links;
  size_t position = 0;
  while (true) {
    const size_t i1 = text.find('{', position);
    const size_t i2 = i1 == kNoPos ? kNoPos : text.find('}', i1);
    if (i2 == kNoPos) break;
    const std::string_view item = text.substr(i1 + 1, i2 - i1 - 1);
    position = i2 + 1;
    const size_t o1 = item.find('"');
    const size_t o2 = o1 == kNoPos ? kNoPos : item.find('"', o1 + 1);
    if (o2 == kNoPos) continue;
    ColorTheme::OutputLink link;
    link.Output = std::string(item.substr(o1 + 1, o2 - o1 - 1));
    const size_t d1 = item.find(',', o2);
    if (d1 != kNoPos) {
      const size_t d2 = item.find(',', d1 + 1);
      link.Saturation = ThemeFieldNumber(ThemeTextBetween(item, d1, d2), 0.f);
      if (d2 != kNoPos) link.Brightness = ThemeFieldNumber(ThemeTextBetween(item, d2, kNoPos), 0.f);
    }
    links.push_back(std::move(link));
  }
  return links;
}

// One line: false when it holds no entry.
bool ThemeLine(std::string_view line, ColorTheme::Entry& entry) {
  if (line.size() < 12 || line.find("SetBaseColor") == kNoPos) return false;
  const size_t q1 = line.find('"');
  const size_t q2 = q1 == kNoPos ? kNoPos : line.find('"', q1 + 1);
  if (q2 == kNoPos) return false;
  static constexpr std::string_view kGradientOpen = "GetGradient({";
  const size_t g = line.find(kGradientOpen, q2);
  const size_t s = g == kNoPos ? kNoPos : line.find('}', g);
  if (s == kNoPos) return false;
  entry.Name = std::string(line.substr(q1 + 1, q2 - q1 - 1));

  const size_t stopsStart = g + kGradientOpen.size();
  const std::string_view stopText = s >= stopsStart ? line.substr(stopsStart, s - stopsStart) : std::string_view();
  const size_t c = line.find(',', s);
  const size_t a = c == kNoPos ? kNoPos : line.find(')', c);
  const float angle = a == kNoPos ? kThemeDefaultAngle : ThemeFieldNumber(ThemeTextBetween(line, c, a), kThemeDefaultAngle);
  entry.Gradient = VelmorColor("", ThemeStops(stopText), 0, 1.f, angle);

  entry.Links.clear();
  if (a != kNoPos) {
    const size_t b1 = line.find('{', a);
    const size_t b2 = line.rfind('}');
    if (b1 != kNoPos && b2 != kNoPos) entry.Links = ThemeLinks(ThemeTextBetween(line, b1, b2 > b1 ? b2 : kNoPos));
  }
  return true;
}

}  // namespace

bool ReadFiniteFloat(std::string_view text, float& out) noexcept {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) ++i;
  text.remove_prefix(i);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
    // from_chars takes no sign of its own after ours.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return false;
  }
  float value = 0.f;
  std::from_chars_result result{};
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
      std::from_chars(text.data() + 2, text.data() + text.size(), value, std::chars_format::hex).ec == std::errc()) {
    result.ec = std::errc();
  } else {
    result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  }
  if (result.ec != std::errc() || !std::isfinite(value)) return false;
  out = negative ? -value : value;
  return true;
}

void ColorTheme::Parse(std::string_view text) {
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find('\n', start);
    const std::string_view line = text.substr(start, end == kNoPos ? kNoPos : end - start);
    Entry entry;
    if (ThemeLine(line, entry)) Entries.push_back(std::move(entry));
    if (end == kNoPos) break;
    start = end + 1;
  }
}

}  // namespace VELMOR
