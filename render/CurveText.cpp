// Curve state text. Thread: ui.
#include "render/CurveText.h"

#include "foundation/PitchText.h"
#include "foundation/ReadReport.h"
#include "foundation/Storage.h"
#include "foundation/StringUtils.h"
#include "foundation/TransportRates.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <exception>
#include <limits>

namespace VELMOR {
namespace {

constexpr std::string_view kPoint = "splinepoint";

bool Plausible(double v) { return std::isfinite(v) && std::fabs(v) <= CurveText::kLargestNumber; }

// The content of the element as a number: `fallback` when the element is
// missing or empty, or its content is not a plausible number (a bad number
// keeps the field's default).
double ReadNumber(const StorageItem* item, std::string_view text, double fallback)
{
  if (item == nullptr || item->ContentLength(false) > StorageItem::kLongestNumberText) return fallback;
  const std::string content = item->GetContent(text, false);
  if (content.empty()) return fallback;
  try {
    const double v = ToDouble(content);
    return Plausible(v) ? v : fallback;
  } catch (const std::exception&) {
    return fallback;
  }
}

// Every number of the text, whatever separates them: from each digit or minus
// sign a number is read and the scan goes on behind it. Nothing when a number
// cannot be read there or is not plausible.
std::optional<std::vector<double>> ReadNumberList(std::string_view text)
{
  std::vector<double> numbers;
  const char* pos = text.data();
  const char* const end = text.data() + text.size();
  while (pos < end) {
    if (!((*pos >= '0' && *pos <= '9') || *pos == '-')) {
      ++pos;
      continue;
    }
    double v = 0.0;
    const auto [next, error] = std::from_chars(pos, end, v);
    if (error != std::errc() || !Plausible(v)) return std::nullopt;
    numbers.push_back(v);
    pos = next;
  }
  return numbers;
}

bool IsBlank(std::string_view text, int64_t from, int64_t to)
{
  for (int64_t i = std::max<int64_t>(from, 0); i < to && i < static_cast<int64_t>(text.size()); ++i) {
    const char c = text[static_cast<size_t>(i)];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

// Whether the text is made of complete elements: at least one, and nothing
// but white space around and between the elements of every element that has
// any. The tag reader drops an unclosed element, so a text cut short, or an
// element that lost its closing tag, leaves text outside the elements found.
bool IsWholeElementText(const StorageItem& root, std::string_view text)
{
  if (root.children.empty()) return false;
  std::vector<const StorageItem*> pending{&root};
  while (!pending.empty()) {
    const StorageItem* node = pending.back();
    pending.pop_back();
    if (node->children.empty()) continue;
    const bool isRoot = node->start < 0;
    const int64_t contentStart = isRoot ? 0 : int64_t{node->start} + static_cast<int64_t>(node->name.size());
    const int64_t contentEnd = isRoot ? static_cast<int64_t>(text.size())
                                      : int64_t{node->end} + 1 - static_cast<int64_t>(node->BareName().size() + 3);
    int64_t from = contentStart;
    for (const auto& child : node->children) {
      if (child == nullptr) return false;
      if (!IsBlank(text, from, child->start)) return false;
      from = int64_t{child->end} + 1;
      pending.push_back(child.get());
    }
    if (!IsBlank(text, from, contentEnd)) return false;
  }
  return true;
}

// "Settings" beside the chain's element, else inside it.
const StorageItem* FindSettings(const StorageItem& root)
{
  if (const StorageItem* beside = root.Find("Settings")) return beside;
  for (const auto& element : root.children) {
    if (element == nullptr || element->BareName() == kPoint) continue;
    const StorageItem* inside = element->Find("Settings");
    if (inside != nullptr && inside != element.get()) return inside;
  }
  return nullptr;
}

struct ParsedChain
{
  std::optional<bool> logScale;
  double dataSizeMs = -1.0;
  SplinePointList points;
};

std::optional<ParsedChain> Parse(std::string_view text)
{
  const StorageItem root = StorageProcessor::Process(text);
  if (!IsWholeElementText(root, text)) return std::nullopt;
  ParsedChain parsed;
  if (const StorageItem* settings = FindSettings(root)) {
    if (const StorageItem* log = settings->Find("LogScale")) {
      const double v = ReadNumber(log, text, std::numeric_limits<double>::quiet_NaN());
      if (!std::isnan(v)) parsed.logScale = v != 0.0;
    }
  }
  parsed.dataSizeMs = ReadNumber(root.Find("DPBDataSizeMs"), text, -1.0);
  for (const StorageItem* element : root.FindAll(kPoint)) {
    auto point = CurveText::StringToPoint(element->GetContent(text, false));
    if (!point) return std::nullopt;
    point->xperc = std::clamp(point->xperc, 0.0, 1.0);
    parsed.points.push_back(std::make_shared<BezierSplinePoint>(std::move(*point)));
  }
  return parsed;
}

// The x factor that maps a curve stored for a data size of `ms` milliseconds
// onto the bridge's present size; 1 when they agree or either is unknown.
// Nothing when the stored size is no whole number of samples an int can hold.
std::optional<double> StoredSizeFactor(double ms, const CurveDataBridge& bridge)
{
  const double stored = TransportRates::SampleRate.load(std::memory_order_relaxed) / 1000.0 * ms;
  if (!(stored >= 0.0 && stored <= static_cast<double>(INT_MAX))) return std::nullopt;
  const int storedSamples = static_cast<int>(stored);
  const int current = bridge.DataSizeSamples();
  if (storedSamples == current || storedSamples <= 0 || current <= 0) return 1.0;
  return static_cast<double>(storedSamples) / current;
}

} // namespace

std::string CurveText::PointToString(const BezierSplinePoint& p)
{
  std::string body = Tag("xperc", ToStringFixed(p.xperc)) + Tag("yperc", ToStringFixed(p.yperc)) +
                     Tag("bxp", ToStringFixed(p.bxp)) + Tag("byp", ToStringFixed(p.byp)) +
                     Tag("fixedx", BoolToString(p.fixedx)) + Tag("fixedy", BoolToString(p.fixedy)) +
                     Tag("deleteable", BoolToString(p.deleteable)) + Tag("smooth", ToStringFixed(p.smooth));
  if (!p.dblattri.empty()) {
    std::string numbers;
    for (size_t i = 0; i < p.dblattri.size(); ++i) {
      if (i > 0) numbers += "|";
      numbers += ToStringFixed(p.dblattri[i]);
    }
    body += Tag("dblattri", numbers);
  }
  return Tag(kPoint, body);
}

std::string CurveText::ChainToString(const BezierChainModel& chain)
{
  const CurveDataBridge* bridge = chain.LengthBridge();
  const std::string ms =
    bridge != nullptr ? ToStringFixed(SamplesToMs(bridge->DataSizeSamples())) : ToStringFixed(-1);
  std::string body = Tag("Settings", Tag("LogScale", BoolToString(chain.LogScale))) + Tag("DPBDataSizeMs", ms);
  for (const auto& p : chain.Points) {
    if (!p->temp) body += PointToString(*p);
  }
  return Tag(chain.Name, body);
}

std::optional<BezierSplinePoint> CurveText::StringToPoint(std::string_view content)
{
  try {
    const StorageItem root = StorageProcessor::Process(content);
    if (!IsWholeElementText(root, content)) return std::nullopt;
    // A field that is missing or holds a bad number keeps the point's
    // default (0, off).
    BezierSplinePoint p;
    double* const numbers[] = {&p.xperc, &p.yperc, &p.bxp, &p.byp, &p.smooth};
    const char* const numberNames[] = {"xperc", "yperc", "bxp", "byp", "smooth"};
    for (size_t i = 0; i < std::size(numbers); ++i) *numbers[i] = ReadNumber(root.Find(numberNames[i]), content, *numbers[i]);
    bool* const flags[] = {&p.fixedx, &p.fixedy, &p.deleteable};
    const char* const flagNames[] = {"fixedx", "fixedy", "deleteable"};
    for (size_t i = 0; i < std::size(flags); ++i)
      *flags[i] = ReadNumber(root.Find(flagNames[i]), content, *flags[i] ? 1.0 : 0.0) != 0.0;
    // A list with a bad number keeps the point's attributes empty.
    if (const StorageItem* attributes = root.Find("dblattri")) {
      if (auto values = ReadNumberList(attributes->GetContent(content, false))) p.dblattri = std::move(*values);
    }
    return p;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool CurveText::StringToChain(BezierChainModel& chain, std::string_view text, bool notify, bool crop)
{
  std::optional<ParsedChain> parsed;
  std::optional<double> sizeFactor = 1.0;
  try {
    parsed = Parse(text);
    if (!parsed) return false;
    if (chain.LengthBridge() != nullptr && parsed->dataSizeMs != -1.0) {
      sizeFactor = StoredSizeFactor(parsed->dataSizeMs, *chain.LengthBridge());
      if (!sizeFactor) return false;
    }
  } catch (const std::exception&) {
    return false;
  }

  // The text is readable: replace the points.
  const int mode = chain.Mode;
  std::vector<int> selected;
  for (const auto* p : chain.Selection) selected.push_back(chain.IndexOf(p));
  chain.ForgetAllPoints();
  if (parsed->logScale) chain.LogScale = *parsed->logScale;
  chain.Points = std::move(parsed->points);
  if (!chain.Points.empty()) chain.Hovered = chain.LastHovered = chain.Points.back().get();
  chain.OrderPoints(false);

  SplinePointList* replaced = chain.OnPointsLoaded(&chain.Points);
  if (replaced != nullptr && replaced != &chain.Points) chain.Points = *replaced;

  if (chain.MaxYPin != -1.f && !chain.Points.empty()) {
    const auto highest = std::max_element(chain.Points.begin(), chain.Points.end(), [](const auto& a, const auto& b) {
      return a->yperc < b->yperc;
    });
    const double shift = static_cast<double>(chain.MaxYPin) - (*highest)->yperc;
    for (const auto& p : chain.Points) p->yperc += shift;
  }
  chain.Hovered = chain.HandlePoint = nullptr;
  if (chain.IndexOf(chain.LastHovered) < 0) chain.LastHovered = nullptr;  // the hook replaced the list

  for (size_t i = 0; i < chain.Points.size(); ++i) {
    const int index = i < selected.size() ? selected[i] : -1;
    if (index < 0 || static_cast<size_t>(index) >= chain.Points.size()) continue;
    if (chain.HideEndPoints && (index == 0 || static_cast<size_t>(index) + 1 == chain.Points.size())) continue;
    chain.Selection.push_back(chain.Points[static_cast<size_t>(index)].get());
  }
  chain.Mode = mode;

  if (*sizeFactor != 1.0) {
    for (const auto& p : chain.Points) p->xperc *= *sizeFactor;
  }
  if (crop) {
    // Cropped into the unit square: a height a state put outside it would
    // reach the owner's parameter outside its range.
    int held = 0;
    for (const auto& p : chain.Points) {
      const double y = std::clamp(p->yperc, 0.0, 1.0);
      held += y != p->yperc ? 1 : 0;
      p->yperc = y;
    }
    if (held > 0)
      ReadReport::Note("[Thumpkin:Curve] " + std::to_string(held) + " heights of a cropped curve held within 0 to 1");
    chain.CropToUnitRange(true);
  }
  chain.UpdateSelectionSnapshot(false);
  if (notify) {
    chain.OrderPoints(false);
    chain.OnChange();
    chain.Redraw();
  }
  return true;
}

} // namespace VELMOR
