// Host-side objects of the VST 3 test host, with call recording.
// Thread: any (the caller's).
#include "tools/vst3host/HostObjects.h"

#include <cstdio>
#include <mutex>

#include "platform/common/StandIn.h"
#include "platform/vst3/VstText.h"
#include "tools/vst3host/RunLoop.h"

namespace vst3host {

// Plays the host's side of VST 3 for a plug-in under test: it answers interface queries, records
// the calls it receives and holds the events and parameter changes passed in and out. Callbacks
// add a line of text to their object's own list through RecordCall, and CallsOf and ThreadsOf hand
// back copies. One process-wide mutex guards these lists, so plug-in threads may call while a test
// reads. The event and parameter containers take no lock.
std::mutex& RecordLock() {
  static std::mutex lock;
  return lock;
}

// Returns a copy made under the lock; iterating over the live list could meet a reallocation by a
// recording thread.
std::vector<std::string> CallsOf(const std::vector<std::string>& calls) {
  std::lock_guard<std::mutex> guard(RecordLock());
  return calls;
}

void RecordCall(std::vector<std::string>& calls, const std::string& entry) {
  {
    // The inner scope releases the lock before the shared call log is entered, so the two are not
    // nested here.
    std::lock_guard<std::mutex> guard(RecordLock());
    calls.push_back(entry);
  }
  standin::CallLog::Record("vst3host", entry);
}

void RecordCall(std::vector<std::string>& calls, std::vector<std::thread::id>& threads, const std::string& entry) {
  {
    // Both lists grow under one lock, so entry i of the calls belongs to thread i as long as they
    // are filled only through this overload.
    std::lock_guard<std::mutex> guard(RecordLock());
    calls.push_back(entry);
    threads.push_back(std::this_thread::get_id());
  }
  standin::CallLog::Record("vst3host", entry);
}

std::vector<std::thread::id> ThreadsOf(const std::vector<std::thread::id>& threads) {
  std::lock_guard<std::mutex> guard(RecordLock());
  return threads;
}

namespace {
// Shared queryInterface for objects with one main interface. FUnknown is answered through I, which
// settles which base pointer is given out. A successful answer carries a reference the caller must
// release; an unknown id sets the result to null.
template <class I, class T>
tresult Answer(T* self, const TUID iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  if (QueryAs<I>(self, iid, obj)) return kResultOk;
  if (IidEqual(iid, FUnknown::iid.data)) {
    self->addRef();
    *obj = static_cast<I*>(self);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

// Cuts the text to 255 characters, so a long name cannot overrun the buffer.
std::string Format(const char* fmt, auto... args) {
  char text[256];
  std::snprintf(text, sizeof text, fmt, args...);
  return text;
}
}  // namespace

tresult HostApplication::queryInterface(const TUID iid, void** obj) {
  // The run loop is a separate object, so the query is passed on and the reference taken is its
  // own, not this object's.
  if (runLoop && obj && IidEqual(iid, Linux::IRunLoop::iid.data)) return runLoop->queryInterface(iid, obj);
  return Answer<IHostApplication>(this, iid, obj);
}

tresult HostApplication::getName(String128 name) {
  RecordCall(calls, "getName");
  CopyUtf16(name, 128, mName);
  return kResultOk;
}

tresult HostApplication::createInstance(TUID cid, TUID iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  *obj = nullptr;
  // Class id and interface id must both match: asking for a message class through FUnknown ends in
  // kResultFalse. The new object is handed over without addRef, so the caller takes over its
  // initial reference.
  if (IidEqual(cid, IMessage::iid.data) && IidEqual(iid, IMessage::iid.data)) {
    RecordCall(calls, "createInstance IMessage");
    *obj = static_cast<IMessage*>(new HostMessage());
    return kResultOk;
  }
  if (IidEqual(cid, IAttributeList::iid.data) && IidEqual(iid, IAttributeList::iid.data)) {
    RecordCall(calls, "createInstance IAttributeList");
    *obj = static_cast<IAttributeList*>(new HostAttributeList());
    return kResultOk;
  }
  RecordCall(calls, "createInstance unknown");
  return kResultFalse;
}

HostMessage::HostMessage() : mAttributes(new HostAttributeList()) {}

// Gives up only the message's own reference; a plug-in that added one to the list can still hold
// it.
HostMessage::~HostMessage() { mAttributes->release(); }

tresult HostMessage::queryInterface(const TUID iid, void** obj) { return Answer<IMessage>(this, iid, obj); }

tresult ComponentHandler::queryInterface(const TUID iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  if (QueryAs<IComponentHandler>(this, iid, obj)) return kResultOk;
  // One switch hides both newer handler interfaces together, which lets a test act as a host that
  // has neither.
  if (offersHandler2 && (QueryAs<IComponentHandler2>(this, iid, obj) || QueryAs<IComponentHandler3>(this, iid, obj)))
    return kResultOk;
  if (IidEqual(iid, FUnknown::iid.data)) {
    addRef();
    *obj = static_cast<IComponentHandler*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

tresult ComponentHandler::beginEdit(ParamID id) {
  RecordCall(calls, threads, Format("beginEdit %u", id));
  return kResultOk;
}

tresult ComponentHandler::performEdit(ParamID id, ParamValue value) {
  // The value is recorded with six decimals, so 0.5 for id 7 reads "performEdit 7 0.500000". The
  // edit is not passed on to a processor.
  RecordCall(calls, threads, Format("performEdit %u %.6f", id, value));
  return kResultOk;
}

tresult ComponentHandler::endEdit(ParamID id) {
  RecordCall(calls, threads, Format("endEdit %u", id));
  return kResultOk;
}

tresult ComponentHandler::restartComponent(int32 flags) {
  RecordCall(calls, threads, Format("restartComponent %d", flags));
  return kResultOk;
}

tresult ComponentHandler::setDirty(TBool state) {
  RecordCall(calls, threads, Format("setDirty %d", state));
  return kResultOk;
}

tresult ComponentHandler::requestOpenEditor(FIDString name) {
  RecordCall(calls, threads, Format("requestOpenEditor %s", name ? name : ""));
  return kResultOk;
}

tresult ComponentHandler::startGroupEdit() {
  RecordCall(calls, threads, "startGroupEdit");
  return kResultOk;
}

tresult ComponentHandler::finishGroupEdit() {
  RecordCall(calls, threads, "finishGroupEdit");
  return kResultOk;
}

// Records the request, with the parameter id if one is given, and offers no menu; callers must
// cope with null.
IContextMenu* ComponentHandler::createContextMenu(IPlugView*, const ParamID* paramID) {
  RecordCall(calls, threads, paramID ? Format("createContextMenu %u", *paramID) : std::string("createContextMenu"));
  return nullptr;
}

tresult PlugFrame::queryInterface(const TUID iid, void** obj) {
  if (runLoop && obj && IidEqual(iid, Linux::IRunLoop::iid.data)) return runLoop->queryInterface(iid, obj);
  return Answer<IPlugFrame>(this, iid, obj);
}

tresult PlugFrame::resizeView(IPlugView* view, ViewRect* r) {
  if (r == nullptr) return kInvalidArgument;
  RecordCall(calls, threads, Format("resizeView %d %d %d %d", r->left, r->top, r->right, r->bottom));
  // The host's callback runs before the view hears of the size, and onSize runs inside the
  // plug-in's own resizeView call. A null view skips onSize but still gets kResultTrue.
  if (onResize) onResize(*r);
  if (view) view->onSize(r);
  return kResultTrue;
}

tresult EventList::queryInterface(const TUID iid, void** obj) { return Answer<IEventList>(this, iid, obj); }

tresult EventList::getEvent(int32 index, Event& e) {
  // failingIndex makes one chosen event unreadable although getEventCount still includes it, which
  // exercises the plug-in's handling of a failed read.
  if (index == failingIndex || index < 0 || index >= getEventCount()) return kResultFalse;
  e = events[static_cast<size_t>(index)];
  return kResultOk;
}

tresult EventList::addEvent(Event& e) {
  events.push_back(e);
  if (e.type == Event::kDataEvent && e.data.bytes != nullptr) {
    // The stored event keeps the sender's pointer, so the payload is copied for reading after the
    // call. Only data events with bytes add a copy, so positions here differ from those in events.
    dataCopies.emplace_back(e.data.bytes, e.data.bytes + e.data.size);
  }
  return kResultOk;
}

Event EventList::NoteOn(int32 offset, int16 channel, int16 pitch, float velocity) {
  Event e{};
  e.sampleOffset = offset;
  e.type = Event::kNoteOnEvent;
  // Field order differs by type: velocity comes fourth here, after tuning, but third in a
  // note-off. The final -1 means no note id.
  e.noteOn = {channel, pitch, 0.f, velocity, 0, -1};
  return e;
}

Event EventList::NoteOff(int32 offset, int16 channel, int16 pitch, float velocity) {
  Event e{};
  e.sampleOffset = offset;
  e.type = Event::kNoteOffEvent;
  e.noteOff = {channel, pitch, velocity, -1, 0.f};
  return e;
}

Event EventList::PolyPressure(int32 offset, int16 channel, int16 pitch, float pressure) {
  Event e{};
  e.sampleOffset = offset;
  e.type = Event::kPolyPressureEvent;
  e.polyPressure = {channel, pitch, pressure, -1};
  return e;
}

tresult ParamValueQueue::queryInterface(const TUID iid, void** obj) {
  return Answer<IParamValueQueue>(this, iid, obj);
}

tresult ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) {
  if (failReads || index < 0 || index >= getPointCount()) return kResultFalse;
  sampleOffset = points[static_cast<size_t>(index)].first;
  value = points[static_cast<size_t>(index)].second;
  return kResultOk;
}

tresult ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index) {
  // The count before the append is the new point's position: after two points the third gets 2.
  // Points stay in call order and are not sorted by offset.
  index = getPointCount();
  points.emplace_back(sampleOffset, value);
  return kResultOk;
}

ParameterChanges::~ParameterChanges() { Clear(); }

tresult ParameterChanges::queryInterface(const TUID iid, void** obj) {
  return Answer<IParameterChanges>(this, iid, obj);
}

// The pointer is lent without an added reference; it is good until Clear unless the caller adds
// its own.
IParamValueQueue* ParameterChanges::getParameterData(int32 index) {
  if (index < 0 || index >= getParameterCount()) return nullptr;
  return mQueues[static_cast<size_t>(index)];
}

IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, int32& index) {
  // A parameter has one queue at most, so a repeated id returns the existing queue and its points
  // gather there.
  for (size_t i = 0; i < mQueues.size(); ++i) {
    if (mQueues[i]->getParameterId() == id) {
      index = static_cast<int32>(i);
      return mQueues[i];
    }
  }
  index = getParameterCount();
  mQueues.push_back(new ParamValueQueue(id));
  return mQueues.back();
}

ParamValueQueue* ParameterChanges::Add(ParamID id, int32 offset, ParamValue value) {
  int32 index = 0;
  auto* queue = static_cast<ParamValueQueue*>(addParameterData(id, index));
  // index is reused: it held the queue's position and now receives the point's, and neither is
  // returned.
  queue->addPoint(offset, value, index);
  return queue;
}

void ParameterChanges::Clear() {
  // Releases instead of deleting, because a plug-in may still hold a reference to a queue.
  for (auto* q : mQueues) q->release();
  mQueues.clear();
}

}  // namespace vst3host
