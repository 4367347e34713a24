// Samples from real files: the choice of reader by extension, the 20 s cap,
// whole-file reads at another rate, header summaries, FLAC by signature, and
// file-system errors that must read as "unreadable".
#include <gtest/gtest.h>

#include <filesystem>

#include "AudioFixtures.h"
#include "samples/AudioFile.h"
#include "samples/SampleLibrary.h"

using namespace testaudio;
using VELMOR::SampleLibrary;
namespace AF = VELMOR::AudioFile;

namespace {

class SampleFiles : public ::testing::Test {
 protected:
  TempFolder folder;
};

TEST_F(SampleFiles, ExtensionChoosesTheReader) {
  const std::string wav = Wav(1, 1, 48000, 16, Pcm16({16384, -16384}));
  const std::string aiff = Aiff(1, 2, 16, 48000, Bytes({0x40, 0x00, 0xC0, 0x00}));
  const struct {
    const char* name;
    std::string file;
    std::string bytes;
    bool readable;
  } cases[] = {
      {"wav", "a.wav", wav, true},
      {"upper-case WAV", "b.WAV", wav, true},
      {"aif", "c.aif", aiff, true},
      {"aiff", "d.AIFF", aiff, true},
      {"WAV bytes named .aiff", "e.aiff", wav, false},
      {"other extension", "f.mp3", wav, false},
      {"no extension", "g", wav, false},
      {"flac signature", "h.flac", "fLaC and then anything", true},
      {"flac named file without signature", ".flac", "RIFF", false},
  };
  SampleLibrary library;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = folder.Write(c.file, c.bytes);
    const auto sample = library.LoadSampleFile(path);
    EXPECT_EQ(sample.has_value(), c.readable);
    AF::Info info;
    EXPECT_EQ(AF::ReadInfo(path, info), c.readable);
    EXPECT_EQ(!SampleLibrary::ReadAudioFile(path, 48000.0).empty(), c.readable);
    if (!sample) continue;
    EXPECT_EQ(sample->FilePath, path);
    EXPECT_EQ(sample->FileName, c.file);
    EXPECT_EQ(info.FileName, VELMOR::Utf8ToWideText(c.file));
  }
}

TEST_F(SampleFiles, FlacReadsAsOneSecondOfStereoSilence) {
  const std::u16string path = folder.Write("kick.flac", "fLaC");
  const AF::Data d = AF::ReadFlac(path);
  ASSERT_TRUE(d.Ok);
  EXPECT_EQ(d.SampleRate, 44100.0);
  EXPECT_EQ(d.BitsPerSample, 16);
  ASSERT_EQ(d.Channels.size(), 2u);
  EXPECT_EQ(d.Channels[1], std::vector<double>(44100, 0.0));
  AF::Info info;
  ASSERT_TRUE(AF::ReadInfo(path, info));
  EXPECT_EQ(info.LengthMs, 1000.0);
  EXPECT_EQ(info.ChannelCount, 2);
}

TEST_F(SampleFiles, StereoFileKeepsBothChannelsEvenWhenEqual) {
  const std::u16string path = folder.Write("s.wav", Wav(1, 2, 44100, 16, Pcm16({5, 5, 6, 6})));
  SampleLibrary library;
  SampleLibrary::Sample* s = library.AddSampleFromFile(path);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Channels.size(), 2u);
  EXPECT_EQ(s->SampleRate, 44100.0);
  EXPECT_DOUBLE_EQ(s->LengthMs, 2 * 1000 / 44100.0);
  EXPECT_EQ(library.AddSampleFromFile(path), s);  // the second load finds the first
  EXPECT_EQ(library.Samples.size(), 1u);
}

TEST_F(SampleFiles, LoadsKeepTheFirstTwentySecondsAtAnyRate) {
  const struct {
    const char* name;
    uint32_t rate, frames;
    size_t kept;
  } cases[] = {
      {"30 s at 48 kHz", 48000, 30 * 48000, 960000},
      {"12 s at 96 kHz", 96000, 12 * 96000, 960000},
      {"5 s at 44.1 kHz", 44100, 5 * 44100, 5 * 44100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = folder.Write("long.wav", RampWav16(c.rate, c.frames));
    SampleLibrary library;
    library.SubsetLimitSeconds = 20.0;
    AllocationProbe::Start();
    SampleLibrary::Sample* s = library.AddSampleFromFile(path);
    ASSERT_NE(s, nullptr);
    // Nothing as large as the whole file's doubles is ever asked for.
    EXPECT_LE(AllocationProbe::Largest(), c.kept * sizeof(double));
    EXPECT_EQ(s->Channels[0].size(), c.kept);
    EXPECT_DOUBLE_EQ(s->LengthMs, c.kept * 1000.0 / c.rate);
    EXPECT_DOUBLE_EQ(AF::GetFileLength(*s), c.frames * 1000.0 / c.rate);
  }
}

TEST_F(SampleFiles, FileLengthFallsBackToTheSample) {
  SampleLibrary::Sample s;
  s.LengthMs = 123.0;
  EXPECT_EQ(AF::GetFileLength(s), 123.0);
  s.FilePath = (folder.Path() / "gone.wav").u16string();
  EXPECT_EQ(AF::GetFileLength(s), 123.0);
  s.FilePath = folder.Write("bad.wav", "RIFF....WAVE");
  EXPECT_EQ(AF::GetFileLength(s), 123.0);
}

TEST_F(SampleFiles, ReadAudioFileResamplesEveryChannel) {
  const std::u16string path = folder.Write("r.wav", RampWav16(24000, 100, 3));
  const auto same = SampleLibrary::ReadAudioFile(path, 24000.0);
  ASSERT_EQ(same.size(), 3u);
  EXPECT_EQ(same[0].size(), 100u);
  const auto doubled = SampleLibrary::ReadAudioFile(path, 48000.0);
  ASSERT_EQ(doubled.size(), 3u);
  for (const auto& channel : doubled) EXPECT_EQ(channel.size(), 200u);
  EXPECT_DOUBLE_EQ(doubled[2].front(), same[2].front());
  EXPECT_DOUBLE_EQ(doubled[2].back(), same[2].back());
}

TEST_F(SampleFiles, FileSystemErrorsReadAsUnreadable) {
  // A symbolic link to itself fails with "too many levels of links" and a
  // name over the limit with "file name too long": errors, not absent files.
  std::filesystem::create_symlink(folder.Path() / "loop.wav", folder.Path() / "loop.wav");
  const std::u16string paths[] = {
      (folder.Path() / "loop.wav").u16string(),
      (folder.Path() / (std::string(300, 'n') + ".wav")).u16string(),
      folder.Path().u16string() + u"/sub.wav/",
      folder.Path().u16string(),  // a folder
      u"",
  };
  std::filesystem::create_directory(folder.Path() / "sub.wav");
  for (const auto& path : paths) {
    SCOPED_TRACE(VELMOR::WideToUtf8Text(path));
    SampleLibrary library;
    EXPECT_NO_THROW({
      EXPECT_FALSE(library.LoadSampleFile(path).has_value());
      EXPECT_EQ(library.AddSampleFromFile(path), nullptr);
      EXPECT_TRUE(SampleLibrary::ReadAudioFile(path, 48000.0).empty());
      AF::Info info;
      EXPECT_FALSE(AF::ReadInfo(path, info));
      SampleLibrary::Sample s;
      s.FilePath = path;
      s.LengthMs = 7.0;
      EXPECT_EQ(AF::GetFileLength(s), 7.0);
    });
    EXPECT_TRUE(library.Samples.empty());
  }
}

}  // namespace
