// Which part of a signal is used and where and how long it sounds in the
// kick: a source range cut out of a channel, re-sped by resampling to a
// destination length, optionally inverted, placed at a destination start.
// Positions and lengths are samples at the render rate. Edits gather in
// pending fields and Shift folds them in at once.
// Thread: any (a plain value; editors use it on ui, renders a copy on the
// render worker). Owns nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace VELMOR {

struct SampleModifier {
  // What Shift's `kind` moves.
  enum ShiftKind : int { kSourceEdge = 0, kDestEdge = 1, kMove = 2 };

  // The smallest Factor a text may give (a piece a billion times faster).
  static constexpr double kSmallestFactor = 1e-9;

  int32_t SourceLength = -1;  // samples of the source channel; -1 until set
  bool Changed = false;       // set by every edit
  double DestStart = 0.0;     // where the result begins in the kick (may be < 0)
  double DestEnd = 100.0;
  double SourceStart = 0.0;
  double SourceEnd = 100.0;
  double Factor = 1.0;  // destination length / source length; speed % = 100 / Factor
  double ShiftDest = 0.0;
  double PendingSourceStart = 0.0;  // in destination samples
  double PendingSourceEnd = 0.0;    // in destination samples
  double PendingDestStart = 0.0;
  double PendingDestEnd = 0.0;
  bool InvertPhase = false;

  // Compares the ten doubles and InvertPhase; SourceLength and Changed take
  // no part.
  bool operator==(const SampleModifier& other) const noexcept;

  // The "SampleModifier" element: DestStart|DestEnd|SourceStart|SourceEnd|
  // Factor|InvertPhase.
  std::string ToString() const;
  // Reads the content of a "SampleModifier" element as the owning devices
  // do: its first five numbers are DestStart, DestEnd, SourceStart,
  // SourceEnd and Factor; a sixth sets InvertPhase (not 0 = on), without it
  // InvertPhase stays. A content with fewer than five numbers, with a
  // value that is not finite or with a Factor below kSmallestFactor (0 and
  // negative factors included) changes nothing and gives false.
  bool ReadContent(std::string_view content);

  // Destination and source become 0 ... min(length, SourceLength) (length
  // alone while SourceLength is -1), Factor 1; marks the record changed.
  void Reset(int length);
  // Adds delta to the pending field of `kind` (a source or destination edge,
  // at the start or the end, or a move) and folds every pending field in:
  // source edges stay inside 0 ... SourceLength and apart, destination edges
  // do not cross. Unknown kinds only fold.
  void Shift(double delta, int kind, bool atStart);
  // Moves the destination end so that the destination length becomes the
  // source length x 100 / percent; nothing for percent <= 0.
  void SetSpeed(double percent);

  // The modified channel, at most `maxLength` values: the source range cut
  // out, resampled (monotone cubic) to round((SourceEnd - SourceStart) x
  // Factor) values of which the first maxLength are made, inverted when
  // asked. Callers pass the render length plus the tail (and, for a result
  // placed before the kick's start, the part that falls before it). With no
  // modifier the channel comes back unchanged.
  static std::vector<double> Apply(const SampleModifier* modifier, std::vector<double> channel, size_t maxLength);
  // The length Apply gives a channel of `channelLength` values when nothing
  // caps it: 0 when the cut leaves nothing or less than one value is wanted.
  // Held below 2^52.
  static size_t ModifiedLength(const SampleModifier* modifier, size_t channelLength) noexcept;
  // Values first ... first + count - 1 of that uncapped result (fewer at its
  // end), each equal to the value Apply makes there; only these are made.
  static std::vector<double> ApplyRange(const SampleModifier* modifier, const std::vector<double>& channel,
                                        size_t first, size_t count);
};

}  // namespace VELMOR
