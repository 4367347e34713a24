// Samples from real files: the choice of reader by extension, the 20 s cap,
// whole-file reads at another rate, header summaries, unreadable files that
// say why and change nothing, and file-system errors that must read as
// "unreadable".
#include <gtest/gtest.h>

#include <filesystem>

#include "AudioFixtures.h"
#include "FlacFixture.h"
#include "foundation/Files.h"
#include "samples/AudioFile.h"
#include "samples/SampleLibrary.h"

using namespace testaudio;
using VELMOR::SampleLibrary;
namespace AF = VELMOR::AudioFile;

namespace {

// Writes audio files of different formats and lengths into a temporary folder and sends each path
// through the public ways of reading one. LoadSampleFile returns a sample of its own,
// AddSampleFromFile stores it in the library, ReadAudioFile gives the channels at a wanted rate,
// and ReadInfo gives a summary. The tests expect these to agree on which files are readable and to
// report a failure by an empty result and a reason, never by an exception. The last tests cover
// the length of a sample's file when that file cannot be read, resampling on reading, and paths
// the file system itself rejects.
class SampleFiles : public ::testing::Test {
 protected:
  // GoogleTest makes a new SampleFiles object for each TEST_F, so each test gets its own
  // TempFolder object and no test may count on files another one wrote.
  TempFolder folder;
};

TEST_F(SampleFiles, ExtensionChoosesTheReader) {
  const std::string wav = Wav(1, 1, 48000, 16, Pcm16({16384, -16384}));
  // AIFF samples are big-endian: 0x4000 and 0xC000 are 16384 and -16384, the same two values the
  // WAV and FLAC files carry.
  const std::string aiff = Aiff(1, 2, 16, 48000, Bytes({0x40, 0x00, 0xC0, 0x00}));
  const std::string flac = EncodeFlac({16384, -16384}, 1, 16, 48000);
  // Extension and content both have to fit. The same WAV bytes are readable as a.wav, b.WAV and
  // k.wave but not as e.aiff, f.mp3 or g, so the extension picks the reader and no other reader is
  // tried when that one refuses the bytes.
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
      {"wave", "k.wave", wav, true},
      {"aifc", "l.AIFC", aiff, true},
      {"WAV bytes named .aiff", "e.aiff", wav, false},
      {"other extension", "f.mp3", wav, false},
      {"no extension", "g", wav, false},
      {"flac", "h.flac", flac, true},
      {"FLAC bytes named .wav", "i.wav", flac, false},
      {"flac signature and then anything", "j.flac", "fLaC and then anything", false},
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
    // An unreadable file has no sample, and the checks below would dereference an empty optional.
    if (!sample) continue;
    EXPECT_EQ(sample->FilePath, path);
    EXPECT_EQ(sample->FileName, c.file);
    // The summary holds the name as wide text while the sample holds it as UTF-8, hence the
    // conversion on this side only.
    EXPECT_EQ(info.FileName, VELMOR::Utf8ToWideText(c.file));
  }
  // Every extension the editor offers files by has its reader.
  for (const std::string& extension : VELMOR::AudioFileExtensions()) {
    SCOPED_TRACE(extension);
    // The name is joined without adding a dot, so the entries of the list have to bring their own.
    EXPECT_NE(AF::FormatOfPath(VELMOR::Utf8ToWideText("x" + extension)), AF::Format::Unknown);
  }
}

// Where a file is shown, the reader's reason is what the user reads; a load
// that fails leaves the library as it was.
TEST_F(SampleFiles, UnreadableFilesSayWhyAndLoseNothing) {
  // The reason column is a fragment that the full message must contain, for example the format tag
  // 2 given to Wav, which is reported as 0x0002. An empty file name marks the case whose file is
  // never written.
  const struct {
    const char* name;
    std::string file;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"FLAC signature alone", "a.flac", "fLaC", "FLAC"},
      {"compressed WAV", "b.wav", Wav(2, 1, 48000, 4, std::string(16, '\x11')), "0x0002"},
      {"AIFC ulaw", "c.aif",
       Form("AIFC", Chunk("COMM", CommPayload(1, 2, 8, 48000, "ulaw"), true) + Chunk("SSND", SsndPayload("ab"), true)),
       "ulaw"},
      {"other extension", "d.ogg", "OggS", ".flac"},
      {"missing file", "", "", "open"},
  };
  SampleLibrary library;
  int changes = 0;
  library.OnChange = [&] { ++changes; };
  // OnChange is already set here, so this successful load accounts for the one change expected at
  // the end.
  SampleLibrary::Sample* kept = library.AddSampleFromFile(folder.Write("kept.wav", Wav(1, 1, 48000, 16, Pcm16({5, 6}))));
  ASSERT_NE(kept, nullptr);
  const auto keptData = kept->Channels;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = !c.file.empty() ? folder.Write(c.file, c.bytes) : (folder.Path() / "gone.wav").u16string();
    // The reader's own message is the reference: both library calls must hand it on word for word.
    const std::string expected = AF::Read(path).Reason;
    EXPECT_NE(expected.find(c.reason), std::string::npos) << expected;
    std::string reason;
    EXPECT_EQ(library.AddSampleFromFile(path, &reason), nullptr);
    EXPECT_EQ(reason, expected);
    // Cleared before each further call, so that text left by the previous one cannot satisfy the
    // check.
    reason.clear();
    EXPECT_FALSE(library.LoadSampleFile(path, &reason).has_value());
    EXPECT_EQ(reason, expected);
    AF::Info info;
    // An arbitrary mark: a failing ReadInfo must not write even part of a summary into the
    // caller's object.
    info.ChannelCount = 9;
    reason.clear();
    EXPECT_FALSE(AF::ReadInfo(path, info, &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(info.ChannelCount, 9);  // untouched
  }
  EXPECT_EQ(changes, 1);
  ASSERT_EQ(library.Samples.size(), 1u);
  EXPECT_EQ(library.Samples[0].get(), kept);
  EXPECT_EQ(kept->Channels, keptData);
}

// The frames (5, 5) and (6, 6) make two equal channels. SetChannelData would reduce such a pair to
// one channel, but loading a file keeps the channel count of the file.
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
  // The cap is a number of values, 20 s x 48000 = 960000, whatever the file's rate. At 96 kHz, 12
  // s are 1152000 frames, cut to 960000, which last 10 s there; 5 s at 44.1 kHz are 220500 frames
  // and stay whole.
  const struct {
    const char* name;
    uint32_t rate, frames;
    size_t kept;
    bool flac;
  } cases[] = {
      {"30 s at 48 kHz", 48000, 30 * 48000, 960000, false},
      {"12 s at 96 kHz", 96000, 12 * 96000, 960000, false},
      {"5 s at 44.1 kHz", 44100, 5 * 44100, 5 * 44100, false},
      {"FLAC of 30 s at 48 kHz", 48000, 30 * 48000, 960000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> ramp;  // RampWav16's values
    if (c.flac) {
      for (uint32_t f = 0; f < c.frames; ++f) ramp.push_back(static_cast<int32_t>((f * 7) % 20000));
    }
    const std::u16string path = c.flac ? folder.Write("long.flac", EncodeFlac(ramp, 1, 16, c.rate))
                                       : folder.Write("long.wav", RampWav16(c.rate, c.frames));
    SampleLibrary library;
    library.SubsetLimitSeconds = 20.0;
    // Started after the file is written, so the fixture's own large buffers do not count. For 30 s
    // at 48 kHz the limit is 960000 x 8 = 7680000 bytes, while the whole file as doubles would
    // take 11520000.
    AllocationProbe::Start();
    SampleLibrary::Sample* s = library.AddSampleFromFile(path);
    ASSERT_NE(s, nullptr);
    // Nothing as large as the whole file's doubles is ever asked for.
    EXPECT_LE(AllocationProbe::Largest(), c.kept * sizeof(double));
    EXPECT_EQ(s->Channels[0].size(), c.kept);
    EXPECT_DOUBLE_EQ(s->LengthMs, c.kept * 1000.0 / c.rate);
    // GetFileLength answers for the whole file, not for the part kept: 30000 ms where LengthMs is
    // 20000.
    EXPECT_DOUBLE_EQ(AF::GetFileLength(*s), c.frames * 1000.0 / c.rate);
  }
}

// LengthMs is the answer in three situations: no path at all, a path to an absent file, and a file
// that exists but has no readable header.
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
  // Doubling the rate turns 100 frames into 200, yet the first and last values stay exactly those
  // of the source.
  EXPECT_DOUBLE_EQ(doubled[2].front(), same[2].front());
  EXPECT_DOUBLE_EQ(doubled[2].back(), same[2].back());
}

TEST_F(SampleFiles, FileSystemErrorsReadAsUnreadable) {
  // A symbolic link to itself fails with "too many levels of links" and a
  // name over the limit with "file name too long": errors, not absent files.
  std::filesystem::create_symlink(folder.Path() / "loop.wav", folder.Path() / "loop.wav");
  // 300 letters and ".wav" make a name of 304 bytes, above the 255 that common file systems allow.
  // The path ending in a slash names a folder, which is created just below.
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
    // The std::filesystem functions that take no error_code throw on such errors, so a reader that
    // used one unguarded would fail here.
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
