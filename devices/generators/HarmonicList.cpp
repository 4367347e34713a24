// The harmonic list and its file. Thread: ui (see HarmonicList.h).
#include "devices/generators/HarmonicList.h"

#include "foundation/Files.h"
#include "foundation/Storage.h"
#include "foundation/StringUtils.h"

namespace VELMOR {

// Holds the oscillator's partials and turns them into tagged text and back, for storage and for
// the clipboard file. Each reader fills a separate vector and hands it to Replace, which swaps it
// in and counts the change. Pasting runs through ReadHarmonicsFile and StringToHarmonics to the
// same end.
HarmonicList::HarmonicList() : mEntries(DefaultHarmonics()) {}

std::vector<Harmonic> HarmonicList::DefaultHarmonics() {
  return {{1.0, 0.0},      {0.0, 1200.0},     {0.0, 1901.955}, {0.0, 2400.0},
          {0.0, 2786.314}, {0.0, 3101.955}, {0.0, 3368.826}, {0.0, 3600.0}};
}

void HarmonicList::Replace(std::vector<Harmonic> entries) {
  // Counted before the branch, so a fall back to the defaults, or a list equal to the old one,
  // also makes held indexes stale.
  ++mRevision;
  if (entries.empty()) {
    InitDefaultHarmonics();
  } else {
    mEntries = std::move(entries);
  }
}

std::string HarmonicList::HarmonicToString(const Harmonic& harmonic) {
  return Tag("Hrmo", ToStringFixed(harmonic.amplitude, 16, true) + "|" + ToStringFixed(harmonic.cents, 16, true));
}

std::string HarmonicList::HarmonicsToString() const {
  std::string text;
  for (const Harmonic& harmonic : mEntries) text += HarmonicToString(harmonic);
  return text;
}

void HarmonicList::StringToHarmonics(std::string_view text) {
  std::vector<Harmonic> read;
  const StorageItem root = StorageProcessor::Process(text);
  for (const auto& child : root.children) {
    if (child->BareName() != "Hrmo") continue;
    const std::vector<double> numbers = ExtractNumbers(child->GetContent(text, false));
    if (numbers.empty()) continue;
    read.push_back({numbers[0], numbers.size() > 1 ? numbers[1] : 0.0});
  }
  Replace(std::move(read));
}

void HarmonicList::ReadHarmonicsElement(std::string_view content) {
  const StorageItem root = StorageProcessor::Process(content);
  for (const auto& child : root.children) {
    // A single "Hrmo" element settles the form: the whole content is then read anew as elements,
    // and loose numbers beside them are not used as amplitudes.
    if (child->BareName() == "Hrmo") {
      StringToHarmonics(content);
      return;
    }
  }
  std::vector<Harmonic> entries = DefaultHarmonics();
  const std::vector<double> numbers = ExtractNumbers(content);
  // The numbers 8, 1, 0.5 set entry 0 to 1 and entry 1 to 0.5; entries 2 to 7 keep amplitude 0.
  for (size_t i = 0; i < entries.size() && i + 1 < numbers.size(); ++i) entries[i].amplitude = numbers[i + 1];
  Replace(std::move(entries));
}

bool HarmonicList::CopyToClipboard() const {
  return !CopyTextAsPrivateClipboardFile(Tag("Harmonics", HarmonicsToString()), kHarmonicsFileExtension).empty();
}

bool HarmonicList::ClipboardHasHarmonics() {
  const Path file = ClipboardFile();
  // The comparison is case-sensitive, so ".VLMHARMO" does not match.
  return !file.empty() && file.extension().string() == kHarmonicsFileExtension;
}

bool HarmonicList::PasteFromClipboard() {
  if (!ClipboardHasHarmonics()) return false;
  return ReadHarmonicsFile(ReadFileUntil(ClipboardFile()));
}

bool HarmonicList::ReadHarmonicsFile(std::string_view text) {
  const StorageItem root = StorageProcessor::Process(text);
  const StorageItem* harmonics = root.Find("Harmonics", false);
  if (harmonics == nullptr) return false;
  const std::string content = harmonics->GetContent(text, false);
  // StringToHarmonics would answer empty content with the default list, so the return here keeps
  // the current one. Content that is not empty but has no "Hrmo" element still loads the defaults
  // and returns true.
  if (content.empty()) return false;
  StringToHarmonics(content);
  return true;
}

}  // namespace VELMOR
