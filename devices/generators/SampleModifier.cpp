// The sample modifier. Thread: any (see SampleModifier.h).
#include "devices/generators/SampleModifier.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/NumericHelpers.h"
#include "foundation/StringUtils.h"

namespace VELMOR {
namespace {

// A count from a double that may be huge, negative or fractional: rounded
// half away from zero, then held within 0 ... limit.
size_t RoundedCount(double value, size_t limit) noexcept {
  const double rounded = std::round(value);
  if (!(rounded > 0.0)) return 0;
  if (rounded >= static_cast<double>(limit)) return limit;
  return static_cast<size_t>(rounded);
}

}  // namespace

bool SampleModifier::operator==(const SampleModifier& other) const noexcept {
  return DestStart == other.DestStart && DestEnd == other.DestEnd && SourceStart == other.SourceStart &&
         SourceEnd == other.SourceEnd && Factor == other.Factor && ShiftDest == other.ShiftDest &&
         PendingSourceStart == other.PendingSourceStart && PendingSourceEnd == other.PendingSourceEnd &&
         PendingDestStart == other.PendingDestStart && PendingDestEnd == other.PendingDestEnd &&
         InvertPhase == other.InvertPhase;
}

std::string SampleModifier::ToString() const {
  std::string content;
  for (double value : {DestStart, DestEnd, SourceStart, SourceEnd, Factor}) {
    content += ToStringFixed(value, 16, true);
    content += '|';
  }
  content += BoolToString(InvertPhase);
  return Tag("SampleModifier", content);
}

bool SampleModifier::ReadContent(std::string_view content) {
  const std::vector<double> numbers = ExtractNumbers(content);
  if (numbers.size() < 5) return false;
  for (size_t i = 0; i < std::min<size_t>(numbers.size(), 6); ++i) {
    if (!std::isfinite(numbers[i])) return false;
  }
  // A piece cannot be played backwards or sped up beyond any use; the
  // smallest factor taken is a multiple of the text's last decimal, so that
  // whatever is read is written as a factor that reads back.
  if (!(numbers[4] >= kSmallestFactor)) return false;
  DestStart = numbers[0];
  DestEnd = numbers[1];
  SourceStart = numbers[2];
  SourceEnd = numbers[3];
  Factor = numbers[4];
  if (numbers.size() >= 6) InvertPhase = numbers[5] != 0.0;
  return true;
}

void SampleModifier::Reset(int length) {
  DestStart = 0.0;
  SourceStart = 0.0;
  Factor = 1.0;
  const int end = SourceLength == -1 ? length : std::min(length, static_cast<int>(SourceLength));
  DestEnd = end;
  SourceEnd = end;
  Changed = true;
}

void SampleModifier::Shift(double delta, int kind, bool atStart) {
  switch (kind) {
    case kSourceEdge: (atStart ? PendingSourceStart : PendingSourceEnd) += delta; break;
    case kDestEdge: (atStart ? PendingDestStart : PendingDestEnd) += delta; break;
    case kMove: ShiftDest += delta; break;
    default: break;
  }
  double ds = DestStart;
  double de = DestEnd;
  if (ShiftDest != 0.0) {
    ds += ShiftDest;
    de += ShiftDest;
  }
  double ss = SourceStart;
  double se = SourceEnd;
  const double f = Factor;
  const double sourceLength = SourceLength;
  if (PendingSourceStart != 0.0) {
    const double n = PendingSourceStart / f + ss;
    if (n >= 0.0 && n < se && n < sourceLength) {
      ds += PendingSourceStart;
      ss = n;
    }
  }
  if (PendingSourceEnd != 0.0) {
    const double n = PendingSourceEnd / f + se;
    if (n >= 0.0 && n > ss && n <= sourceLength) {
      de += PendingSourceEnd;
      se = n;
    }
  }
  if (PendingDestStart != 0.0) {
    const double moved = ds + PendingDestStart;
    ds = moved > de ? de - 1.0 : moved;
  }
  if (PendingDestEnd != 0.0) {
    const double moved = de + PendingDestEnd;
    de = ds > moved ? ds + 1.0 : moved;
  }
  // An empty source range has no speed: the factor it had stays.
  if (se != ss) Factor = (de - ds) / (se - ss);
  DestStart = ds;
  DestEnd = de;
  SourceStart = ss;
  SourceEnd = se;
  ShiftDest = PendingSourceStart = PendingSourceEnd = PendingDestStart = PendingDestEnd = 0.0;
}

void SampleModifier::SetSpeed(double percent) {
  if (!(percent > 0.0)) return;
  Shift((SourceEnd - SourceStart) * 100.0 / percent - (DestEnd - DestStart), kDestEdge, false);
  Changed = true;
}

namespace {

// The source range of a channel as Apply cuts it: [begin, end).
std::pair<size_t, size_t> CutRange(const SampleModifier& mod, size_t length) noexcept {
  const size_t end = RoundedCount(std::min(static_cast<double>(length), mod.SourceEnd), length);
  const size_t begin = RoundedCount(std::max(mod.SourceStart, 0.0), end);
  return {begin, end};
}

// Far beyond any length a caller asks for, still exact as a double.
constexpr size_t kLongestModified = size_t{1} << 52;

}  // namespace

size_t SampleModifier::ModifiedLength(const SampleModifier* modifier, size_t channelLength) noexcept {
  if (modifier == nullptr) return channelLength;
  const auto [begin, end] = CutRange(*modifier, channelLength);
  const double wanted = std::round((modifier->SourceEnd - modifier->SourceStart) * modifier->Factor);
  if (begin >= end || !(wanted >= 1.0)) return 0;
  return RoundedCount(wanted, kLongestModified);
}

std::vector<double> SampleModifier::Apply(const SampleModifier* modifier, std::vector<double> channel,
                                          size_t maxLength) {
  if (modifier == nullptr) return channel;
  return ApplyRange(modifier, channel, 0, maxLength);
}

std::vector<double> SampleModifier::ApplyRange(const SampleModifier* modifier, const std::vector<double>& channel,
                                               size_t first, size_t count) {
  if (modifier == nullptr) {
    const size_t from = std::min(first, channel.size());
    const size_t to = from + std::min(count, channel.size() - from);
    return {channel.begin() + static_cast<std::ptrdiff_t>(from), channel.begin() + static_cast<std::ptrdiff_t>(to)};
  }
  const SampleModifier& mod = *modifier;
  const size_t total = ModifiedLength(modifier, channel.size());
  if (first >= total || count == 0) return {};
  count = std::min(count, total - first);

  const auto [begin, end] = CutRange(mod, channel.size());
  const double* cut = channel.data() + begin;
  const size_t m = end - begin;
  const double wanted = std::round((mod.SourceEnd - mod.SourceStart) * mod.Factor);

  std::vector<double> result;
  if (m == 1 || wanted == 1.0) {
    // One value left, or one value wanted: the first cut value stands for all.
    result.assign(count, cut[0]);
  } else {
    result.resize(count);
    const double last = static_cast<double>(m - 1);
    for (size_t k = 0; k < count; ++k) {
      const size_t i = first + k;
      // In this order the last position is exactly the last value.
      const double p = static_cast<double>(i) / (wanted - 1.0) * last;
      const size_t j = std::min(m - 2, static_cast<size_t>(p));
      const double y1 = cut[j];
      const double y2 = cut[j + 1];
      const double y0 = j > 0 ? cut[j - 1] : 2.0 * cut[0] - cut[1];
      const double y3 = j + 2 < m ? cut[j + 2] : 2.0 * cut[m - 1] - cut[m - 2];
      result[k] = MonotoneCubic(y0, y1, y2, y3, p - static_cast<double>(j));
    }
  }
  if (mod.InvertPhase) {
    for (double& value : result) value = -value;
  }
  return result;
}

}  // namespace VELMOR
