// The oscillator's harmonics: an ordered list of (amplitude, cents) partials
// that read the wave at phase x 2^(cents / 1200), its "Hrmo" text form, and
// the ".vlmharmo" clipboard file that carries a list between oscillators.
// Thread: ui (the render takes its own copy of the entries). Owns the list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace VELMOR {

struct Harmonic {
  double amplitude = 0.0;  // linear weight; 0 contributes nothing
  double cents = 0.0;      // pitch above the oscillator's note
  bool operator==(const Harmonic&) const = default;
};

inline constexpr std::string_view kHarmonicsFileExtension = ".vlmharmo";

class HarmonicList {
 public:
  // Starts with the default list.
  HarmonicList();

  // The first eight partials of the harmonic series (cents 1200 log2 k,
  // rounded to three decimals), only the fundamental sounding.
  static std::vector<Harmonic> DefaultHarmonics();
  void InitDefaultHarmonics() { mEntries = DefaultHarmonics(); }

  // Never empty after construction, reading or pasting; the editor changes
  // entries in place and keeps at least one.
  const std::vector<Harmonic>& Entries() const noexcept { return mEntries; }
  std::vector<Harmonic>& Entries() noexcept { return mEntries; }
  // The list becomes `entries`, or the default list when they are empty.
  // Every reading and pasting goes through it.
  void Replace(std::vector<Harmonic> entries);
  // Counts the replacements: an editor that holds indexes into the list
  // (selected or pending entries) sees from it that they may be stale.
  unsigned Revision() const noexcept { return mRevision; }

  // One "Hrmo" element: amplitude|cents, each with 16 decimals trimmed.
  static std::string HarmonicToString(const Harmonic& harmonic);
  // The elements of every entry in order, nothing between them.
  std::string HarmonicsToString() const;
  // The list read from a text: one entry per "Hrmo" element directly under
  // the top level, amplitude and cents its first two numbers (a missing
  // cents reads as 0, an element without a number is skipped, further
  // numbers are ignored). Nothing found gives the default list.
  void StringToHarmonics(std::string_view text);
  // The content of an oscillator's "Harmonics" element: "Hrmo" elements
  // when it holds any; otherwise (older texts) its numbers, of which the
  // first is a count and is skipped and number i + 1 becomes the amplitude
  // of default entry i (further numbers are ignored, cents keep their
  // defaults).
  void ReadHarmonicsElement(std::string_view content);

  // Writes the list as a new harmonics file into the private temporary
  // folder and puts it on the clipboard. False when no file could be made.
  bool CopyToClipboard() const;
  // Replaces the list by the clipboard's harmonics file. False, with the
  // list unchanged, when there is no such file, it cannot be read, or it
  // holds no non-empty "Harmonics" element at its top level.
  bool PasteFromClipboard();
  // The list from the text of a harmonics file: its first "Harmonics"
  // element at the top level, read by StringToHarmonics. False, with the
  // list unchanged, when there is no such element or it is empty.
  bool ReadHarmonicsFile(std::string_view fileText);
  // The clipboard's first file has exactly the extension ".vlmharmo".
  static bool ClipboardHasHarmonics();

 private:
  std::vector<Harmonic> mEntries;
  unsigned mRevision = 0;
};

}  // namespace VELMOR
