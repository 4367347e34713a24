// The record of every kind of device.
// Thread: any.
#include "devices/models/DeviceKinds.h"

#include "devices/models/ClipperDevice.h"
#include "devices/models/DisperserDevice.h"
#include "devices/models/DistortionDevice.h"
#include "devices/models/EQDevice.h"
#include "devices/models/EnvelopeDevice.h"
#include "devices/models/FilterDevice.h"
#include "devices/models/MultibandDevice.h"
#include "devices/models/OscillatorDevice.h"
#include "devices/models/PitchDevice.h"
#include "devices/models/RoomDevice.h"
#include "devices/models/SamplerDevice.h"
#include "devices/models/SaturatorDevice.h"
#include "devices/models/ToolDevice.h"
#include "devices/models/WaveDesignerDevice.h"
#include "devices/models/WaveSelectorDevice.h"

namespace VELMOR {
namespace {

using Section = DeviceKind::MenuSection;
using WorkArea = DeviceKind::WorkArea;
using Type = ThumpkinDevice::Type;

// Keeps one table row for each kind of device and answers lookups by type. A row joins the texts,
// colours, chains and menu section of a kind with a pointer to the Make instance that builds its
// model. ThumpkinDeviceKinds builds the table on first use, and KindOf searches it, falling back
// to an empty record. A device's own Construct may call KindOf, as the clipper's does, so devices
// can be made only once the table stands.
template <class Model>
std::shared_ptr<ThumpkinDevice> Make(DeviceHost* host, DeviceChain* chain) {
  auto device = std::make_shared<Model>();
  // Called on the concrete model, before the pointer becomes one to the base class, so each
  // model's own Construct runs. A new model needs a default constructor and a Construct that takes
  // these two pointers.
  device->Construct(host, chain);
  // The conversion to the base pointer shares the same ownership, and the object is still
  // destroyed as a Model.
  return device;
}

// Pairs of colour texts for a row's headerColors. They point to string literals, which live as
// long as the program, so rows can copy the pointers freely.
constexpr std::array<const char*, 2> kRed{"#ff0100", "#fff200"};
constexpr std::array<const char*, 2> kBlue{"#0075ec", "#01a4fe"};
constexpr std::array<const char*, 2> kGreen{"#008d83", "#00ff07"};
constexpr std::array<const char*, 2> kYellow{"#c4ce18", "#eaff02"};
constexpr std::array<const char*, 2> kPink{"#ff0099", "#ffcc00"};
// Both entries are null, so code that reads headerColors must test for null before using them as
// text.
constexpr std::array<const char*, 2> kCommon{nullptr, nullptr};  // the common colour
// Short names for the chain masks used in the rows: the oscillator and the distortion are for the
// main chain only, the wave designer and wave selector for the designer chain only, and the other
// kinds for both.
constexpr unsigned kMain = DeviceKind::kMainChain;
constexpr unsigned kDesigner = DeviceKind::kDesignerChain;
constexpr unsigned kBoth = DeviceKind::kBothChains;

// Fields must appear in the order DeviceKind declares them, as designated initializers require.
// Storing Make<...> in a row only takes the function's address; no device is built here. Building
// one here could reach KindOf while the table is still being initialized, and re-entering that
// initialization is undefined behaviour. The tag, name and caption of a row are separate texts and
// can differ: the Room row has the tag TH-ROOM but the caption Reverb.
DeviceKinds MakeKinds() {
  return DeviceKinds({
      {.type = Type::Oscillator, .tag = "TH-OSC", .name = "OSC", .caption = "Oscillator", .hoverName = "OSC",
       .section = Section::Sources, .chains = kMain, .headerColors = kRed, .workArea = WorkArea::Level,
       .bands = {}, .followsOscillator = false, .create = Make<OscillatorDevice>},
      {.type = Type::WaveDesigner, .tag = "TH-WD", .name = "DESIGN", .caption = "Wave Design", .hoverName = "DESIGN",
       .section = Section::Sources, .chains = kDesigner, .headerColors = kRed, .workArea = WorkArea::Level,
       .bands = {}, .followsOscillator = false, .create = Make<WaveDesignerDevice>},
      {.type = Type::WaveSelector, .tag = "TH-WS", .name = "SELECT", .caption = "Wave Select", .hoverName = "SELECT",
       .section = Section::Sources, .chains = kDesigner, .headerColors = kRed, .workArea = WorkArea::Level,
       .bands = {}, .followsOscillator = false, .create = Make<WaveSelectorDevice>},
      {.type = Type::Sampler, .tag = "TH-SMPLR", .name = "SAMPLE", .caption = "Sampler", .hoverName = "SAMPLE",
       .section = Section::Sources, .chains = kBoth, .headerColors = kYellow, .workArea = WorkArea::Level,
       .bands = {}, .followsOscillator = false, .create = Make<SamplerDevice>},
      {.type = Type::Envelope, .tag = "TH-ENV", .name = "ENV", .caption = "Envelope", .hoverName = "ENV",
       .section = Section::Effects, .chains = kBoth, .headerColors = kBlue, .workArea = WorkArea::Level,
       .bands = {}, .followsOscillator = true, .create = Make<EnvelopeDevice>},
      {.type = Type::EQ, .tag = "TH-EQ", .name = "EQ", .caption = "Equalizer", .hoverName = "EQ",
       .section = Section::Effects, .chains = kBoth, .headerColors = kGreen, .workArea = WorkArea::Spectrum,
       .bands = {}, .followsOscillator = true, .create = Make<EQDevice>},
      {.type = Type::Pitch, .tag = "TH-PTCH", .name = "PITCH", .caption = "Pitch", .hoverName = "PITCH",
       .section = Section::Effects, .chains = kBoth, .headerColors = kCommon, .workArea = WorkArea::Pitch,
       .bands = {}, .followsOscillator = false, .create = Make<PitchDevice>},
      {.type = Type::Saturator, .tag = "TH-SAT", .name = "SAT", .caption = "Saturator", .hoverName = "SAT",
       .section = Section::Effects, .chains = kBoth, .headerColors = kCommon, .workArea = WorkArea::Level,
       .bands = {}, .followsOscillator = false, .create = Make<SaturatorDevice>},
      {.type = Type::Clipper, .tag = "TH-CLIP", .name = "CLIP", .caption = "Clipper", .hoverName = "CLIP",
       .section = Section::Effects, .chains = kBoth, .headerColors = kCommon, .workArea = WorkArea::Level,
       .bands = {}, .followsOscillator = false, .create = Make<ClipperDevice>},
      {.type = Type::Distortion, .tag = "TH-DIST", .name = "DISTORT", .caption = "Distortion", .hoverName = "DISTORT",
       .section = Section::Effects, .chains = kMain, .headerColors = kCommon, .workArea = WorkArea::Level,
       .bands = {}, .followsOscillator = false, .create = Make<DistortionDevice>},
      {.type = Type::Room, .tag = "TH-ROOM", .name = "REVERB", .caption = "Reverb", .hoverName = "REVERB",
       .section = Section::Effects, .chains = kBoth, .headerColors = kCommon, .workArea = WorkArea::Level,
       .bands = {}, .followsOscillator = false, .create = Make<RoomDevice>},
      {.type = Type::Tool, .tag = "TH-TOOL", .name = "Tool", .caption = "Tool", .hoverName = "TOOL",
       .section = Section::Tools, .chains = kBoth, .headerColors = kCommon, .workArea = WorkArea::Level,
       .bands = {}, .followsOscillator = false, .create = Make<ToolDevice>},
      // Not offered by the add-device menu; read from texts and made by code.
      {.type = Type::Disperser, .tag = "TH-DSPR", .name = "DSPRSR", .caption = "Disperser", .hoverName = "",
       .section = Section::None, .chains = kBoth, .headerColors = kCommon, .workArea = WorkArea::Level,
       .bands = {}, .followsOscillator = false, .create = Make<DisperserDevice>},
      {.type = Type::Multiband, .tag = "TH-MB", .name = "MULTIBAND", .caption = "Multiband", .hoverName = "",
       .section = Section::None, .chains = kBoth, .headerColors = kCommon, .workArea = WorkArea::Level,
       .bands = {"Low", "Mid", "High"}, .followsOscillator = false, .create = Make<MultibandDevice>},
      {.type = Type::Filter, .tag = "TH-FILT", .name = "FILT", .caption = "Filter", .hoverName = "",
       .section = Section::None, .chains = kBoth, .headerColors = kPink, .workArea = WorkArea::Level,
       .bands = {}, .followsOscillator = false, .create = Make<FilterDevice>},
  });
}

}  // namespace

const DeviceKinds& ThumpkinDeviceKinds() {
  // A static inside the function is initialized once, even when several threads make the first
  // call together. It also spares other source files from depending on the order in which global
  // objects are set up.
  static const DeviceKinds kinds = MakeKinds();
  return kinds;
}

const DeviceKind& KindOf(ThumpkinDevice::Type type) {
  // Stands in for a type that has no row, so callers always get a valid reference and need no null
  // test. Its fields hold only DeviceKind's defaults, and one object serves every such type.
  static const DeviceKind none;
  // Find gives a pointer into the shared table, so the returned reference stays valid after this
  // call and nothing has to be freed.
  const DeviceKind* kind = ThumpkinDeviceKinds().Find(type);
  return kind != nullptr ? *kind : none;
}

}  // namespace VELMOR
