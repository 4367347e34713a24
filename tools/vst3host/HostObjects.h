// Host-side objects of the VST 3 test host: host application, component
// handler (1, 2, 3), plug frame, message, and the per-block event list and
// parameter-change lists. Every call is recorded (own list and the stand-in
// call log) so tests can check what the plug-in asked of its host.
// Thread: any (the caller's: tests, thumpkin-host). Each object owns its data.
#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst3/AttributeList.h"
#include "platform/vst3/FObject.h"
#include "platform/vst3/VstController.h"
#include "platform/vst3/VstView.h"

namespace vst3host {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Records one host call: appended to `calls` and to the stand-in call log.
// Plug-ins may call their host from their own message thread, so recording
// is guarded; read the lists through CallsOf while a plug-in is alive.
void RecordCall(std::vector<std::string>& calls, const std::string& entry);
std::vector<std::string> CallsOf(const std::vector<std::string>& calls);
// The same, also noting the calling thread in `threads` (one entry per call).
void RecordCall(std::vector<std::string>& calls, std::vector<std::thread::id>& threads, const std::string& entry);
std::vector<std::thread::id> ThreadsOf(const std::vector<std::thread::id>& threads);

class RunLoop;

class HostApplication : public FObject, public IHostApplication {
 public:
  explicit HostApplication(std::u16string name = u"Thumpkin Test Host") : mName(std::move(name)) {}
  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }
  tresult getName(String128 name) override;
  tresult createInstance(TUID cid, TUID iid, void** obj) override;
  std::vector<std::string> calls;
  // When set, the host context also answers IRunLoop (as some hosts' does).
  RunLoop* runLoop = nullptr;

 private:
  std::u16string mName;
};

class HostMessage : public FObject, public IMessage {
 public:
  HostMessage();
  ~HostMessage() override;
  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }
  FIDString getMessageID() override { return mId.c_str(); }
  void setMessageID(FIDString id) override { mId = id ? id : ""; }
  IAttributeList* getAttributes() override { return mAttributes; }

 private:
  std::string mId;
  HostAttributeList* mAttributes;
};

class ComponentHandler : public FObject,
                         public IComponentHandler,
                         public IComponentHandler2,
                         public IComponentHandler3 {
 public:
  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }
  tresult beginEdit(ParamID id) override;
  tresult performEdit(ParamID id, ParamValue valueNormalized) override;
  tresult endEdit(ParamID id) override;
  tresult restartComponent(int32 flags) override;
  tresult setDirty(TBool state) override;
  tresult requestOpenEditor(FIDString name) override;
  tresult startGroupEdit() override;
  tresult finishGroupEdit() override;
  IContextMenu* createContextMenu(IPlugView* plugView, const ParamID* paramID) override;
  std::vector<std::string> calls;
  std::vector<std::thread::id> threads;  // the thread of each call
  // When false, queryInterface refuses IComponentHandler2/3 (older hosts).
  bool offersHandler2 = true;
};

class PlugFrame : public FObject, public IPlugFrame {
 public:
  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }
  // Records the request, lets `onResize` resize the host's own window, then
  // calls the view's onSize as hosts do.
  tresult resizeView(IPlugView* view, ViewRect* newSize) override;
  std::vector<std::string> calls;
  std::vector<std::thread::id> threads;  // the thread of each call
  std::function<void(const ViewRect&)> onResize;
  // When set, the frame answers IRunLoop (as Linux hosts' frames do).
  RunLoop* runLoop = nullptr;
};

class EventList : public FObject, public IEventList {
 public:
  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }
  int32 getEventCount() override { return static_cast<int32>(events.size()); }
  tresult getEvent(int32 index, Event& e) override;
  tresult addEvent(Event& e) override;
  std::vector<Event> events;
  // Copies of the bytes of data events added by the plug-in (valid after process).
  std::vector<std::vector<uint8>> dataCopies;
  // When >= 0, getEvent fails for this index (an unreadable event).
  int32 failingIndex = -1;

  static Event NoteOn(int32 offset, int16 channel, int16 pitch, float velocity);
  static Event NoteOff(int32 offset, int16 channel, int16 pitch, float velocity);
  static Event PolyPressure(int32 offset, int16 channel, int16 pitch, float pressure);
};

class ParamValueQueue : public FObject, public IParamValueQueue {
 public:
  explicit ParamValueQueue(ParamID id) : mId(id) {}
  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }
  ParamID getParameterId() override { return mId; }
  int32 getPointCount() override { return static_cast<int32>(points.size()); }
  tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;
  tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) override;
  std::vector<std::pair<int32, ParamValue>> points;
  bool failReads = false;

 private:
  ParamID mId;
};

class ParameterChanges : public FObject, public IParameterChanges {
 public:
  ~ParameterChanges() override;
  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }
  int32 getParameterCount() override { return static_cast<int32>(mQueues.size()); }
  IParamValueQueue* getParameterData(int32 index) override;
  IParamValueQueue* addParameterData(const ParamID& id, int32& index) override;
  // Convenience: adds a point to the queue of `id` (made on first use).
  ParamValueQueue* Add(ParamID id, int32 offset, ParamValue value);
  void Clear();

 private:
  std::vector<ParamValueQueue*> mQueues;
};

}  // namespace vst3host
