// The library's state text: "SampleLibrary" with one "Sample" element per
// sample, channels as Base64 of raw little-endian doubles. Reading checks
// every value: a damaged entry is skipped alone. Thread: ui.
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "foundation/Base64.h"
#include "foundation/StringUtils.h"
#include "samples/SampleLibrary.h"

namespace VELMOR {
namespace {

// Tag text is written without escaping, so a file name (which on this system
// may hold angle brackets) is written without them: a name must never open
// or close elements of the state.
std::string NameForText(const std::string& name) {
  std::string out = name;
  for (char& ch : out) {
    if (ch == '<' || ch == '>') ch = '_';
  }
  return out;
}

std::vector<double> DecodeChannel(std::string_view base64) {
  const std::string bytes = DecodeBase64(base64);  // invalid text: empty
  std::vector<double> values(bytes.size() / 8);    // a remainder below 8 bytes is ignored
  if constexpr (std::endian::native == std::endian::little) {
    if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * 8);
  } else {
    for (size_t i = 0; i < values.size(); ++i) {
      uint64_t bits = 0;
      for (int b = 0; b < 8; ++b) bits |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[8 * i + b])) << (8 * b);
      std::memcpy(&values[i], &bits, 8);
    }
  }
  for (double& value : values)
    if (!std::isfinite(value)) value = 0.0;  // NaN and infinities would poison every render
  return values;
}

// Appends a channel's values as Base64 of their little-endian bytes.
void AppendChannel(const std::vector<double>& values, std::string& out) {
  if constexpr (std::endian::native == std::endian::little) {
    Base64EncodeAppend(reinterpret_cast<const unsigned char*>(values.data()), values.size() * 8, out);
  } else {
    const std::string bytes = DoublesToBytes(values);
    Base64EncodeAppend(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out);
  }
}

// A number element: 0 when missing or empty; throws for a value that is not
// a number, not finite or negative, which drops the sample.
double ReadAmount(const StorageItem& sample, std::string_view text, std::string_view name) {
  const StorageItem* item = sample.Find(name);
  if (!item) return 0.0;
  const double value = item->GetDouble(text);
  if (!std::isfinite(value) || value < 0.0) throw std::invalid_argument("sample value out of range");
  return value;
}

SampleLibrary::Sample ReadSample(const StorageItem& item, std::string_view text) {
  SampleLibrary::Sample sample;
  sample.FileName = item.GetChildContent(text, "FileName");
  sample.SampleRate = ReadAmount(item, text, "SampleRate");
  sample.LengthMs = ReadAmount(item, text, "ms");
  if (const StorageItem* data = item.Find("ChannelData")) {
    for (int i = 0;; ++i) {
      const StorageItem* channel = data->Find("C" + std::to_string(i));
      if (!channel) break;
      sample.Channels.push_back(DecodeChannel(channel->GetContent(text)));
    }
  }
  // The stored id is not trusted: it is recomputed from the data read.
  sample.UpdateId();
  return sample;
}

}  // namespace

std::string SampleLibrary::LibraryToString() const {
  // Written into one buffer sized once: a second of audio is half a
  // megabyte of text, and every copy of it costs about what encoding it does.
  size_t size = 32;
  for (const auto& sample : Samples) {
    size += 256 + sample->UniqueID.size() + sample->FileName.size();
    for (const auto& channel : sample->Channels) size += 24 + (channel.size() * 8 + 2) / 3 * 4;
  }
  std::string out;
  out.reserve(size);
  out += "<SampleLibrary>";
  for (const auto& sample : Samples) {
    out += "<Sample>";
    out += Tag("UniqueID", sample->UniqueID);
    out += Tag("FileName", NameForText(sample->FileName));
    out += Tag("SampleRate", ToStringFixed(sample->SampleRate, 16, true));
    out += Tag("ms", ToStringFixed(sample->LengthMs, 16, true));
    out += "<ChannelData>";
    for (size_t i = 0; i < sample->Channels.size(); ++i) {
      const std::string name = "C" + std::to_string(i);
      out.append("<").append(name).append(">");
      AppendChannel(sample->Channels[i], out);
      out.append("</").append(name).append(">");
    }
    out += "</ChannelData></Sample>";
  }
  out += "</SampleLibrary>";
  return out;
}

void SampleLibrary::StringToLibrary(const StorageItem& item, std::string_view text) {
  if (const StorageItem* library = item.Find("SampleLibrary")) {
    for (const StorageItem* entry : library->FindAll("Sample")) {
      try {
        SampleLibrary::Sample sample = ReadSample(*entry, text);
        AddSample(sample);
      } catch (...) {
        // A damaged entry (a value that is no number, out of range, or data
        // too large to hold) is left out; the other samples still load.
      }
    }
  }
  if (OnChange) OnChange();
}

}  // namespace VELMOR
