// The chain model alone, as a program that only renders: the plug-in's
// device kinds (devices/models) and a ChainModel, no view, no window, no
// kit. It reads the device tree of a factory preset's state text and
// renders its kick on the shared render pool, as the main object's idle
// step would; with a pitch device added after it, every factory kick keeps
// its attack. The program links nothing of the user interface (the
// configuration refuses it, see CMakeLists.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devices/models/DeviceKinds.h"
#include "devices/models/PitchDevice.h"
#include "foundation/Storage.h"
#include "render/ChainModel.h"
#include "tests/devices/generators/AttackMeasures.h"
#include "tests/devices/generators/SignalMeasures.h"

namespace {

using VELMOR::ChainModel;
using VELMOR::StorageItem;
using VELMOR::ThumpkinDevice;

constexpr double kRate = 48000.0;
constexpr int kKickLength = 24000;  // 500 ms

std::string ReadPreset(const std::string& name) {
  std::ifstream in(std::string(THUMPKIN_FACTORY_PRESETS) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A chain of the plug-in's kinds at 48 kHz without anything on screen.
class KickChain {
 public:
  KickChain() {
    chain.Construct(nullptr, false, VELMOR::ThumpkinDeviceKinds());
    chain.SampleRate = [] { return kRate; };
    chain.SignalLength = kKickLength;
    chain.OnPeak = [this](double p) { peak = p; };
    chain.OnRenderSettled = [this] { ++settled; };
  }

  // Reads the "TH-Devices" element of a state text.
  bool Load(const std::string& text) {
    const StorageItem root = VELMOR::StorageProcessor::Process(text);
    const StorageItem* devices = root.Find("TH-Devices", true);
    return devices != nullptr && chain.StringToDevices(text, devices);
  }

  // Renders on the render pool, polled as the idle step polls it, and
  // returns the published left channel as the audio thread takes it over.
  std::vector<double> Render() {
    const int before = settled;
    chain.processor.RequestRender();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (settled == before && std::chrono::steady_clock::now() < give_up) {
      chain.processor.Process();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int slot = chain.processor.ClaimResult();
    if (slot < 0) return {};
    std::vector<double> left = chain.processor.LeftSlot(slot)->Samples;
    chain.processor.FinishTakeOver();
    return left;
  }

  std::vector<std::string> Tags() const {
    std::vector<std::string> tags;
    for (ThumpkinDevice* device : chain.GetAllDevices()) tags.push_back(device->TypeToTag());
    return tags;
  }

  ChainModel chain;
  double peak = -1.0;
  int settled = 0;
};

struct Preset {
  const char* file;
  std::vector<std::string> tags;  // the tree, depth first
};

const Preset kPresets[] = {
    {"01-808.VelmorPreset", {"TH-OSC", "TH-ENV"}},
    {"08-classic_808.VelmorPreset", {"TH-OSC", "TH-ENV", "TH-SAT"}},
};

TEST(ChainKickTest, AStateTextBecomesADecayingKickWithoutAView) {
  for (const Preset& preset : kPresets) {
    SCOPED_TRACE(preset.file);
    const std::string text = ReadPreset(preset.file);
    ASSERT_FALSE(text.empty()) << "the factory preset is missing";
    KickChain kick;
    ASSERT_TRUE(kick.Load(text));
    EXPECT_EQ(kick.Tags(), preset.tags);
    EXPECT_TRUE(kick.chain.LeftOut.empty());

    const std::vector<double> left = kick.Render();
    ASSERT_EQ(left.size(), static_cast<size_t>(kKickLength + ChainModel::kTailLength));
    for (double sample : left) ASSERT_TRUE(std::isfinite(sample));
    const double head = signal_measures::Rms(left, 0, 4800);
    EXPECT_GT(head, 0.05) << "the first 100 ms are a kick, not silence";
    EXPECT_LT(signal_measures::Rms(left, 19200, 24000), 0.5 * head) << "the kick dies away";
    EXPECT_GT(kick.peak, 0.0);
    EXPECT_GE(kick.peak, signal_measures::MaxAbs(left) * 0.999);
    EXPECT_EQ(kick.Render(), left) << "the same tree renders bit-identically again";
  }
}

TEST(ChainKickTest, TheTreeTextWrittenBackRendersTheSameKick) {
  for (const Preset& preset : kPresets) {
    SCOPED_TRACE(preset.file);
    KickChain first;
    ASSERT_TRUE(first.Load(ReadPreset(preset.file)));
    const std::vector<double> kick = first.Render();
    ASSERT_FALSE(kick.empty());

    KickChain second;
    ASSERT_TRUE(second.Load(first.chain.DevicesToString()));
    EXPECT_EQ(second.Tags(), preset.tags);
    EXPECT_EQ(second.Render(), kick);
  }
}

TEST(ChainKickTest, APitchDeviceKeepsEveryFactoryKicksAttack) {
  // Every factory kick with a pitch device at -5 semitones after it: within
  // the first millisecond nothing steps by more than 0.08 of the unshifted
  // kick's peak (or more than that kick itself does: some start at a
  // sounding phase), and the first swing goes the way the unshifted kick's
  // does.
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(THUMPKIN_FACTORY_PRESETS)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 41u);
  constexpr size_t kFirstMs = 48;
  int turned = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    KickChain kick;
    ASSERT_TRUE(kick.Load(ReadPreset(file.filename().string())));
    const std::vector<double> dry = kick.Render();
    ASSERT_FALSE(dry.empty());
    auto* pitch = kick.chain.AddDevice(ThumpkinDevice::Pitch, nullptr, -1, false)->As<VELMOR::PitchDevice>();
    ASSERT_NE(pitch, nullptr);
    pitch->pitchLane->UseValue = true;
    pitch->pitchLane->Value = (-5.0 + 12.0) / 24.0;
    const std::vector<double> shifted = kick.Render();
    ASSERT_EQ(shifted.size(), dry.size());
    const double lowered =
        attack_measures::RmsFrequency(shifted, 0, 9600) / attack_measures::RmsFrequency(dry, 0, 9600);
    EXPECT_NEAR(lowered, std::pow(2.0, -5.0 / 12.0), 0.05) << "the pitch device lowers the pitch by 5 semitones";
    const double dryStep = attack_measures::OnsetStep(dry, kFirstMs);
    const double step = attack_measures::OnsetStep(shifted, kFirstMs, signal_measures::MaxAbs(dry));
    const int drySign = attack_measures::FirstSwingSign(dry), sign = attack_measures::FirstSwingSign(shifted);
    std::printf("%-34s step %.3f / %.3f  first swing %+d / %+d  pitch x%.3f\n", file.filename().string().c_str(),
                dryStep, step, drySign, sign, lowered);
    EXPECT_LE(step, std::max(0.08, dryStep)) << "a step at the onset";
    EXPECT_EQ(sign, drySign) << "the first swing turned over";
    turned += sign != drySign ? 1 : 0;
  }
  std::printf("first swing turned over in %d of %zu\n", turned, files.size());
}

}  // namespace
