// The designer chain's built-in trees.
// Thread: any (the text); ui (loading it).
#include "engine/DesignerDefaultTree.h"

#include <utility>
#include <vector>

#include "engine/DeviceManager.h"
#include "foundation/DataPixelBridgeView.h"
#include "foundation/StringUtils.h"
#include "render/BezierChainModel.h"
#include "render/CurveText.h"
#include "render/DeviceBaseText.h"
#include "render/LaneModel.h"

namespace VELMOR {
namespace {

// Builds the designer chain's starting devices, either from generated text or one by one. For a
// distortion, curves become lane texts, lanes go into a common block, and each block is wrapped in
// its device's element; LoadDefaultDeviceChain then parses the joined text like any stored tree.
// For other owners it adds a wave designer and a wave selector directly.
constexpr int kDesignerLength = 4096;                    // samples of one designed cycle
// At 44.1 samples per millisecond, 4096 samples last about 92.88 ms; the 100 samples of the EQ
// curve come to about 2.27 ms.
constexpr double kDesignerLengthMs = 4096.0 / 44.1;      // that length as the curves store it
constexpr double kEqDataSizeMs = 100.0 / 44.1;           // the EQ curve's stored data size
constexpr float kSidePanelWidth = 2.5f;

// A curve's text as its writer gives it, with the data size it is stored
// for (the writer knows the size only from a bridge to a view).
std::string CurveTextStoredFor(const BezierChainModel& chain, double dataSizeMs) {
  const std::string text = chain.ChainToString();
  const StorageItem root = StorageProcessor::Process(text);
  const StorageItem* element = root.children.empty() ? nullptr : root.children.front().get();
  const StorageItem* size = element != nullptr ? element->Find("DPBDataSizeMs") : nullptr;
  // Without a size element, or when the search hands back the outer element itself, the text stays
  // as written; splicing there would overwrite the whole curve.
  if (size == nullptr || size == element) return text;
  // The offsets come from parsing this very string, so it must stay unchanged until the splice;
  // only the number is replaced, and what surrounds it is kept.
  const size_t from = static_cast<size_t>(size->start) + size->name.size();
  const size_t length = static_cast<size_t>(size->ContentLength(false));
  return text.substr(0, from) + ToStringFixed(dataSizeMs) + text.substr(from + length);
}

// A two-point line at height y, as a fresh lane curve named after its key.
std::string FlatLaneCurve(const std::string& key, double y) {
  BezierChainModel curve;
  curve.Name = key + ":BezierChain";
  // Has to run before the heights are set, since front and back need points in the list.
  curve.ResetPoints(false, false, false);
  curve.Points.front()->yperc = y;
  curve.Points.back()->yperc = y;
  return CurveTextStoredFor(curve, kDesignerLengthMs);
}

// A curve through the points, its ends fixed in x and kept, the others free.
std::string CurveThrough(const std::vector<std::pair<double, double>>& points, double dataSizeMs) {
  BezierChainModel curve;
  for (size_t i = 0; i < points.size(); ++i) {
    // Of five points, indexes 0 and 4 are ends and 1 to 3 are free.
    const bool end = i == 0 || i + 1 == points.size();
    curve.Points.push_back(
        std::make_shared<BezierSplinePoint>(points[i].first, points[i].second, 0.5, 0.5, end, false, !end));
  }
  return CurveTextStoredFor(curve, dataSizeMs);
}

// A constant lane at its default adjuster.
std::pair<std::string, std::string> ConstantLane(const std::string& key, double value, double curveHeight) {
  // Value and curve height are two views of one setting, and nothing here derives one from the
  // other: Width 100 goes with height 1.0, Pan 0 with 0.5. Change them together.
  const std::string curve = FlatLaneCurve(key, curveHeight);
  return {key, LaneModel::LaneText(value, true, LaneModel::DefaultAdjuster(), curve)};
}

// Every device of the tree gets the same signal length, default adjuster and side panel width; the
// caller supplies what differs. The lanes keep the order they are passed in.
DeviceCommonBlock DesignerBlock(const char* id, bool selected, std::vector<std::pair<std::string, std::string>> lanes,
                                std::string deviceText) {
  DeviceCommonBlock block;
  block.IsSelected = selected;
  block.DeviceID = id;
  block.DeviceSignalLength = kDesignerLength;
  block.Lanes = std::move(lanes);
  block.AdjusterText = ThumpkinDevice::DefaultOscillogramAdjuster().WriteState();
  block.viewState.SidePanelWidthPerc = kSidePanelWidth;
  block.DeviceText = std::move(deviceText);
  return block;
}

std::string WaveDesignerElement() {
  // The curve starts and ends at 0.5, so repeated cycles meet at the same height. The second point
  // lies a hair after the first and the last two share x = 1, which makes both edges practically
  // vertical.
  const std::string own = Tag("BezierChain", CurveThrough({{0.0, 0.5},
                                                           {0.00000001, 0.0},
                                                           {0.3086608011603873, 0.0437709875404835},
                                                           {1.0, 1.0},
                                                           {1.0, 0.5}},
                                                          kDesignerLengthMs));
  // Unlike the effects below, this device has no Gain lane, and its Mix-Vol is 0 at half height
  // instead of 1 at full height.
  const auto block = DesignerBlock(
      "3fe2f5c7a91b04d6", true,
      {ConstantLane("Mix-Vol", 0.0, 0.5), ConstantLane("Pan", 0.0, 0.5), ConstantLane("Width", 100.0, 1.0)}, own);
  return Tag("TH-WD", block.Write());
}

std::vector<std::pair<std::string, std::string>> EffectLanes() {
  return {ConstantLane("Mix-Vol", 1.0, 1.0), ConstantLane("Gain", 0.0, 0.5), ConstantLane("Pan", 0.0, 0.5),
          ConstantLane("Width", 100.0, 1.0)};
}

std::string EqElement() {
  const DataPixelBridgeView dpb{0.9784916740688308, 0.0, 0.9784916850165127, 0.0, 1.0219810912170646};
  const DataPixelBridgeView gdpb{4.0601500211895942, -1.5037591012471032, 2.5563907532030314, 0.3703703130951956,
                                 0.6166666588745789};
  // The middle point lies about 0.034 below the ends, so the curve's points stay close to 0.5. It
  // is stored with the EQ's own data size, not the designer's length.
  const std::string chain =
      CurveThrough({{0.0, 0.5}, {0.5417740622782136, 0.4658249914646149}, {1.0, 0.5}}, kEqDataSizeMs);
  const std::string own =
      Tag("EQ", Tag("EQ-Chain", chain) + Tag("DPB", BridgeViewToText(dpb)) + Tag("GDPB", BridgeViewToText(gdpb)));
  return Tag("TH-EQ", DesignerBlock("3fd96e0b5a7c1f28", false, EffectLanes(), own).Write());
}

std::string WaveSelectorElement() {
  const std::string wave = Tag("VelmorWave", "1") + Tag("Pos", ToStringFixed(0.0)) + Tag("NormalizeWave", "1") +
                           Tag("Invert", "0") + Tag("ZeroOffset", "0") + Tag("WaveBlend", ToStringFixed(0.0)) +
                           Tag("Symmetric", "1") + Tag("SymmetryUseLeft", "1") + Tag("WFT", ToStringFixed(6));
  // The range covers about 0.409 of the input: of 4096 samples, roughly 1266 to 2940, or some 1674
  // samples. With CutAtZeroCrossing off, the cut stays at these fractions instead of moving to
  // nearby crossings.
  const std::string own =
      Tag("WaveGrab", Tag("WaveStart", ToStringFixed(0.3091723910111035)) +
                          Tag("WaveEnd", ToStringFixed(0.7178304055328918)) + Tag("Wave", wave) +
                          Tag("CutAtZeroCrossing", "0"));
  return Tag("TH-WS", DesignerBlock("3fc4b8d02e6f9a13", false, EffectLanes(), own).Write());
}

}  // namespace

// The selector comes last, after the devices whose signal it cuts its cycle from.
std::string DistortionDesignerTreeText() {
  return Tag("TH-Devices", WaveDesignerElement() + EqElement() + WaveSelectorElement());
}

void DeviceManager::LoadDefaultDeviceChain() {
  if (!Chain.IsDesignerChain) return;
  // The lock keeps the owner alive while its type is checked; an owner that is gone gets the
  // general tree below.
  const std::shared_ptr<ThumpkinDevice> owner = Chain.Owner.lock();
  if (owner && owner->type == ThumpkinDevice::Distortion) {
    const std::string text = DistortionDesignerTreeText();
    const StorageItem root = StorageProcessor::Process(text);
    // The element found points into root, so root has to outlive this call.
    StringToDevices(text, root.Find("TH-Devices"));
    return;
  }
  if (!GetAllDevices().empty()) DeleteAllDevices();  // an empty tree needs no new render
  // This tree has no EQ, and its devices start with their own defaults instead of the listed
  // settings.
  AddDeviceOfType(ThumpkinDevice::WaveDesigner, -1, nullptr, false);
  AddDeviceOfType(ThumpkinDevice::WaveSelector, -1, nullptr, false);
}

}  // namespace VELMOR
