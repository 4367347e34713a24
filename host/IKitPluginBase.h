// ikit::IKitPluginBase: the API-neutral layer of the plug-in object: the
// preset list, the plug-in's identity (names, codes, version, host, API) and
// the parameter values as raw doubles inside the host state chunk.
// Thread: any host thread that asks for or delivers state runs
// SerializeParams/UnserializeParams (parameter values are atomic, so audio may
// run); presets are touched only from the host's controller calls.
// Owns the presets and identity texts; the parameters belong to the delegate base.
#pragma once

#include "foundation/HeapBuffer.h"
#include "graphics/IGfxEditorDelegate.h"

namespace ikit {

class Timer;

enum EAPI : int32_t { kAPIVST2 = 0, kAPIVST3 = 1, kAPIAU = 2, kAPIAUv3 = 3, kAPIAAX = 4, kAPIAPP = 5, kAPIWAM = 6,
                      kAPIWEB = 7, kAPICLAP = 8 };

struct IPreset {
  static constexpr int kNameSize = 256;
  bool mInitialized = false;
  char mName[kNameSize] = "empty";
  HeapBuffer mChunk{HeapBuffer::PageGranularity};
};

class IKitPluginBase : public igfx::IGfxEditorDelegate {
 public:
  static constexpr int kNameMaxBytes = 128;
  static constexpr int kBytesPerParam = 8;  // one little-endian IEEE-754 double

  IKitPluginBase(int nParams, int nPresets);
  ~IKitPluginBase() override;

  // Added slots, in order. The timer's overload sits beside the delegate's
  // OnTimer(), which stays visible.
  using igfx::IGfxEditorDelegate::OnTimer;
  virtual void OnTimer(Timer& timer) {}
  virtual void NotifyHostParamTitles() {}
  // The whole plug-in state; here only the parameter doubles.
  virtual bool SerializeState(HeapBuffer& chunk) { return SerializeParams(chunk); }
  virtual int UnserializeState(const HeapBuffer& chunk, int startPos) { return UnserializeParams(chunk, startPos); }
  // The position behind the state at startPos as its framing (the lengths
  // it holds) says, or -1 when the chunk is too short for it; reads nothing
  // into the plug-in and looks at no content. Here only the parameter
  // doubles. UnserializeState reads a state whole or not at all.
  virtual int CheckState(const HeapBuffer& chunk, int startPos) const { return CheckParams(chunk, startPos); }
  virtual void OnPresetsChanged() {}

  // Appends one double per parameter in index order (no count, no header).
  // False when the chunk could not grow.
  bool SerializeParams(HeapBuffer& chunk) const;
  // Reads them back (clamped into each range); the position behind the last
  // double read, or −1 when the chunk ended first. Announces every parameter
  // with source kPresetRecall in every case.
  int UnserializeParams(const HeapBuffer& chunk, int startPos);
  // The position behind the parameter doubles at startPos, or -1 when the
  // chunk ends before the last one.
  int CheckParams(const HeapBuffer& chunk, int startPos) const;

  // Loads preset `index`, or captures the current state into it the first
  // time (naming it "user preset N"). False for an index outside the list.
  bool RestorePreset(int index);
  int NPresets() const { return mPresets.GetSize(); }
  const IPreset* GetPreset(int index) const { return mPresets.Get(index); }
  int GetCurrentPresetIdx() const { return mCurrentPresetIdx; }

  // "VST2", "VST3", "AU", "AUv3", "AAX", "APP", "WAM", "WEB", "CLAP", else "".
  static const char* GetApiName(int api);
  const char* GetApiName() const { return GetApiName(mAPI); }

  const char* GetPluginName() const { return mPluginName.Get(); }
  const char* GetProductName() const { return mProductName.Get(); }
  const char* GetMakerName() const { return mMakerName.Get(); }
  int GetUniqueID() const { return mUniqueID; }
  int GetMakerID() const { return mMakerID; }
  int GetPluginVersion() const { return mVersion; }
  // "major.minor.patch" of the version code.
  void GetPluginVersionStr(HeapString& text) const;
  int GetHostVersion() const { return mHostVersion; }
  int GetHost() const { return mHost; }
  const char* GetHostName() const { return mHostName.Get(); }
  int GetAPI() const { return mAPI; }
  bool HasUI() const { return mHasUI; }
  bool GetHostResizeEnabled() const { return mHostResize; }

 protected:
  int32_t mCurrentPresetIdx = 0;
  HeapString mPluginName;
  HeapString mProductName;
  HeapString mMakerName;
  int32_t mUniqueID = 0;
  int32_t mMakerID = 0;
  int32_t mVersion = 0;
  int32_t mHostVersion = 0;
  int32_t mHost = -1;  // −1 until identified
  HeapString mHostName;
  int32_t mAPI = kAPIVST3;
  bool mHasUI = false;
  bool mHostResize = false;
  PtrList<IPreset> mPresets;
};

}  // namespace ikit
