// Our own binary-compatible declarations of the VST 3 edit-controller side for
// Linux x86_64: IEditController(2), parameter and unit records, component
// handlers, context menus, MIDI mapping, channel context, messages, attribute
// lists and the host application. Thread: any (declarations only).
#pragma once

#include "platform/vst3/VstProcessing.h"

namespace Steinberg {
// Declares the records and abstract interfaces through which a host and a plug-in's edit
// controller talk across a binary boundary. The host fills in IEditController calls and hands over
// an IComponentHandler; user edits go back through beginEdit, performEdit and endEdit, while
// host-side changes arrive through setParamNormalized. IConnectionPoint carries IMessage objects,
// whose contents are an IAttributeList. The order of the virtual methods fixes their table slots
// and the order of the fields fixes their offsets, so inserting, removing or reordering either
// breaks callers built against the same layout.
class IPlugView;
}

namespace Steinberg::Vst {

struct ParameterInfo {
  enum ParameterFlags : int32 {
    kNoFlags = 0,
    kCanAutomate = 1,
    kIsReadOnly = 2,
    kIsWrapAround = 4,
    kIsList = 8,
    kIsHidden = 16,
    kIsProgramChange = 1 << 15,
    kIsBypass = 1 << 16,
  };
  ParamID id;
  String128 title;
  String128 shortTitle;
  String128 units;
  // Number of steps, not of states: 0 is continuous, 1 is an on/off switch, and 3 gives four
  // states, 0 to 3.
  int32 stepCount;
  // On the 0..1 scale, not in plain units; Parameter copies it as its starting value.
  ParamValue defaultNormalizedValue;
  UnitID unitId;
  int32 flags;
};
// The id takes 4 bytes and the three texts 256 each, so stepCount sits at 4 + 768 = 772 and the
// double at 776, which is already a multiple of 8 and needs no padding.
static_assert(sizeof(ParameterInfo) == 792 && alignof(ParameterInfo) == 8);
static_assert(offsetof(ParameterInfo, title) == 4 && offsetof(ParameterInfo, shortTitle) == 260 &&
              offsetof(ParameterInfo, units) == 516 && offsetof(ParameterInfo, stepCount) == 772 &&
              offsetof(ParameterInfo, defaultNormalizedValue) == 776 && offsetof(ParameterInfo, unitId) == 784 &&
              offsetof(ParameterInfo, flags) == 788);

// Single bits, so one restartComponent call can report several changes: kLatencyChanged |
// kParamTitlesChanged is 8 + 16 = 24.
enum RestartFlags : int32 {
  kReloadComponent = 1,
  kIoChanged = 2,
  kParamValuesChanged = 4,
  kLatencyChanged = 8,
  kParamTitlesChanged = 16,
  kMidiCCAssignmentChanged = 32,
  kNoteExpressionChanged = 64,
  kIoTitlesChanged = 128,
  kPrefetchableSupportChanged = 256,
  kRoutingInfoChanged = 512,
  kKeyswitchChanged = 1024,
  kParamIDMappingChanged = 2048,
};

enum KnobModes : int32 { kCircularMode = 0, kRelativCircularMode = 1, kLinearMode = 2 };
using KnobMode = int32;

class IComponentHandler : public FUnknown {
 public:
  static constexpr FUID iid{0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6};
  // Opens an edit gesture. The performEdit calls for the same id belong between this and endEdit,
  // which lets the host record a whole knob drag as one automation gesture.
  virtual tresult beginEdit(ParamID id) = 0;
  virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
  virtual tresult endEdit(ParamID id) = 0;
  virtual tresult restartComponent(int32 flags) = 0;
};

class IComponentHandler2 : public FUnknown {
 public:
  static constexpr FUID iid{0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC};
  virtual tresult setDirty(TBool state) = 0;
  virtual tresult requestOpenEditor(FIDString name) = 0;
  // Brackets the edits of several parameters so that the host can treat them as one; it needs a
  // matching finishGroupEdit.
  virtual tresult startGroupEdit() = 0;
  virtual tresult finishGroupEdit() = 0;
};

struct IContextMenuItem {
  // The group values are combinations, not single bits: 10 is 8 + kIsDisabled and 17 is 16 +
  // kIsSeparator. Test them with (flags & kIsGroupStart) == kIsGroupStart, since a plain disabled
  // item also gives a non-zero result for flags & 10.
  enum Flags : int32 { kIsSeparator = 1, kIsDisabled = 2, kIsChecked = 4, kIsGroupStart = 10, kIsGroupEnd = 17 };
  String128 name;
  int32 tag;
  int32 flags;
};
// 256 bytes of text plus two int32 fields, aligned to 4.
static_assert(sizeof(IContextMenuItem) == 264 && alignof(IContextMenuItem) == 4);

class IContextMenuTarget : public FUnknown {
 public:
  static constexpr FUID iid{0x3CDF2E75, 0x85D34144, 0xBF86D36B, 0xD7C4894D};
  virtual tresult executeMenuItem(int32 tag) = 0;
};

class IContextMenu : public FUnknown {
 public:
  static constexpr FUID iid{0x2E93C863, 0x0C9C4588, 0x97DBECF5, 0xAD17817D};
  using Item = IContextMenuItem;
  virtual int32 getItemCount() = 0;
  // Two results come back: the item is copied into the caller's record and the target pointer is
  // written through the double pointer.
  virtual tresult getItem(int32 index, Item& item, IContextMenuTarget** target) = 0;
  virtual tresult addItem(const Item& item, IContextMenuTarget* target) = 0;
  virtual tresult removeItem(const Item& item, IContextMenuTarget* target) = 0;
  virtual tresult popup(UCoord x, UCoord y) = 0;
};

class IComponentHandler3 : public FUnknown {
 public:
  static constexpr FUID iid{0x69F11617, 0xD26B400D, 0xA4B6B964, 0x7B6EBBAB};
  // The id is passed by pointer so that null can mean a menu tied to no parameter; 0 could not say
  // that, being a usable ParamID.
  virtual IContextMenu* createContextMenu(IPlugView* plugView, const ParamID* paramID) = 0;
};

class IEditController : public IPluginBase {
 public:
  static constexpr FUID iid{0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E};
  // Receives the state written by the component, so that the controller can bring its parameter
  // values in line. The controller's own data goes through setState and getState instead.
  virtual tresult setComponentState(IBStream* state) = 0;
  virtual tresult setState(IBStream* state) = 0;
  virtual tresult getState(IBStream* state) = 0;
  virtual int32 getParameterCount() = 0;
  virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
  // String128 as a function parameter decays to a TChar pointer, so sizeof string in an
  // implementation gives 8, not 256. Use the fixed limit of 128 units, as the Parameter classes
  // do.
  virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
  virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
  virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
  virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
  virtual ParamValue getParamNormalized(ParamID id) = 0;
  // Called by the host to update the controller. Answering it with performEdit would send the same
  // change back to the host.
  virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
  virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
  // The caller receives a reference and has to release it.
  virtual IPlugView* createView(FIDString name) = 0;
};

class IEditController2 : public FUnknown {
 public:
  static constexpr FUID iid{0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038};
  virtual tresult setKnobMode(KnobMode mode) = 0;
  // With onlyCheck set, the call asks whether help exists without opening it.
  virtual tresult openHelp(TBool onlyCheck) = 0;
  virtual tresult openAboutBox(TBool onlyCheck) = 0;
};

constexpr UnitID kRootUnitId = 0;
// The root unit already uses 0, so the absence of a parent needs a negative value. UnitID and
// ProgramListID are both plain int32, and the compiler will not catch one used for the other.
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;
constexpr int32 kAllProgramInvalid = -1;

struct UnitInfo {
  UnitID id;
  UnitID parentUnitId;
  String128 name;
  ProgramListID programListId;
};
// Two ids take 8 bytes, the name ends at 264 and the list id brings the size to 268.
static_assert(sizeof(UnitInfo) == 268 && alignof(UnitInfo) == 4);
static_assert(offsetof(UnitInfo, name) == 8 && offsetof(UnitInfo, programListId) == 264);

struct ProgramListInfo {
  ProgramListID id;
  String128 name;
  int32 programCount;
};
static_assert(sizeof(ProgramListInfo) == 264 && offsetof(ProgramListInfo, programCount) == 260);

class IUnitInfo : public FUnknown {
 public:
  static constexpr FUID iid{0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1};
  virtual int32 getUnitCount() = 0;
  virtual tresult getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
  virtual int32 getProgramListCount() = 0;
  virtual tresult getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
  virtual tresult getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
  virtual tresult getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                                 String128 attributeValue) = 0;
  virtual tresult hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
  virtual tresult getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch, String128 name) = 0;
  virtual UnitID getSelectedUnit() = 0;
  virtual tresult selectUnit(UnitID unitId) = 0;
  virtual tresult getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel, UnitID& unitId) = 0;
  // The first argument may be either kind of id. Both are int32, so the type does not tell them
  // apart.
  virtual tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;
};

class IAttributeList : public FUnknown {
 public:
  static constexpr FUID iid{0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4};
  using AttrID = const char*;
  virtual tresult setInt(AttrID id, int64 value) = 0;
  virtual tresult getInt(AttrID id, int64& value) = 0;
  virtual tresult setFloat(AttrID id, double value) = 0;
  virtual tresult getFloat(AttrID id, double& value) = 0;
  // No length is passed, so the text has to be NUL-terminated.
  virtual tresult setString(AttrID id, const TChar* string) = 0;
  // sizeInBytes is the size of the caller's buffer in bytes, not characters.
  virtual tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;
  virtual tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
  // Unlike getString, this fills no caller buffer: it hands back a pointer to data the caller does
  // not own, together with its size in bytes.
  virtual tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;
};

class IMessage : public FUnknown {
 public:
  static constexpr FUID iid{0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613};
  virtual FIDString getMessageID() = 0;
  virtual void setMessageID(FIDString id) = 0;
  // The list belongs to the message; the caller does not release it.
  virtual IAttributeList* getAttributes() = 0;
};

class IConnectionPoint : public FUnknown {
 public:
  static constexpr FUID iid{0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1};
  // A link is one-way, so two partners that talk in both directions each need a connect call
  // naming the other.
  virtual tresult connect(IConnectionPoint* other) = 0;
  virtual tresult disconnect(IConnectionPoint* other) = 0;
  virtual tresult notify(IMessage* message) = 0;
};

class IMidiMapping : public FUnknown {
 public:
  static constexpr FUID iid{0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5};
  // Controller numbers run past the 128 MIDI ones to kAfterTouch (128) and kPitchBend (129). The
  // id is a result and has meaning only when the call succeeds.
  virtual tresult getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                              ParamID& id) = 0;
};

namespace ChannelContext {
class IInfoListener : public FUnknown {
 public:
  static constexpr FUID iid{0x0F194781, 0x8D984ADA, 0xBBA0C1EF, 0xC011D8D0};
  virtual tresult setChannelContextInfos(IAttributeList* list) = 0;
};
// These keys are looked up by their text in the list passed to setChannelContextInfos, so changing
// a single character makes the lookup miss.
inline constexpr const char* kChannelUIDKey = "channel uid";
inline constexpr const char* kChannelUIDLengthKey = "channel uid length";
inline constexpr const char* kChannelNameKey = "channel name";
inline constexpr const char* kChannelNameLengthKey = "channel name length";
inline constexpr const char* kChannelColorKey = "channel color";
inline constexpr const char* kChannelIndexKey = "channel index";
inline constexpr const char* kChannelIndexNamespaceOrderKey = "channel index namespace order";
inline constexpr const char* kChannelIndexNamespaceKey = "channel index namespace";
inline constexpr const char* kChannelIndexNamespaceLengthKey = "channel index namespace length";
inline constexpr const char* kChannelPluginLocationKey = "channel plugin location";
}  // namespace ChannelContext

class IHostApplication : public FUnknown {
 public:
  static constexpr FUID iid{0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5};
  virtual tresult getName(String128 name) = 0;
  // cid names the class to create and iid the interface wanted in obj. Inside an implementation
  // the parameter iid hides the static member of the same name.
  virtual tresult createInstance(TUID cid, TUID iid, void** obj) = 0;
};

}  // namespace Steinberg::Vst
