// Graphics half of the editor delegate.
// Thread: ui. Owns the graphics context between OpenWindow and CloseWindow.
#include "graphics/IGfxEditorDelegate.h"

#include <cmath>

#include "graphics/IGfx.h"

namespace ikit::igfx {

// Keeps a graphics context alive between OpenWindow and CloseWindow and forwards host events to
// it. OpenWindow builds the context through the installed factory; CloseWindow stores its size and
// draw scale so that the next OpenWindow can restore them. Keys, values and messages pass through
// the context to the controls, and without one they reach no control. MIDI messages and parameter
// changes still go on to the UI hooks.
IGfxEditorDelegate::IGfxEditorDelegate(int nParams) : ikit::IEditorDelegate(nParams) {}

IGfxEditorDelegate::~IGfxEditorDelegate()
{
  // The context goes first, while the functions and the base class still exist for anything its
  // teardown calls.
  mGraphics.reset();
  mMakeGraphicsFunc = nullptr;
  mLayoutFunc = nullptr;
}

IGfx* IGfxEditorDelegate::CreateGraphics() { return mMakeGraphicsFunc ? mMakeGraphicsFunc() : nullptr; }

void IGfxEditorDelegate::LayoutUI(IGfx* graphics)
{
  if (mLayoutFunc) mLayoutFunc(graphics);
}

void* IGfxEditorDelegate::OpenWindow(void* parent)
{
  if (!mGraphics)
  {
    mGraphics.reset(CreateGraphics());
    // The saved values stay zero until a CloseWindow has filled them in, so a first opening skips
    // the resize.
    if (mGraphics && mSavedWidth != 0 && mSavedHeight != 0 && mSavedScale != 0.f)
      mGraphics->ResizeEditor(mSavedWidth, mSavedHeight, mSavedScale, true);
  }
  return mGraphics ? mGraphics->OpenWindow(parent) : nullptr;
}

void IGfxEditorDelegate::CloseWindow()
{
  // OnUIClose or the context's own CloseWindow may lead back here; the flag makes such a nested
  // call return at once.
  if (mClosing) return;
  mClosing = true;
  OnUIClose();
  if (mGraphics)
  {
    mSavedWidth = mGraphics->Width();
    mSavedHeight = mGraphics->Height();
    mSavedScale = mGraphics->GetDrawScale();
    mGraphics->CloseWindow();
    mGraphics.reset();
  }
  mClosing = false;
}

void IGfxEditorDelegate::OnParentWindowResize(int width, int height)
{
  if (!mGraphics) return;
  const float s = mGraphics->GetScreenScale(), d = mGraphics->GetDrawScale();
  if (!(s > 0.f) || !(d > 0.f)) return;
  if (mGraphics->GetResizerMode() == kResizeModeSize)
  {
    // Host pixels become design units: at draw scale 1.5 and screen scale 2, a width of 1200 gives
    // 1200 / 3 = 400.
    const double k = 1.0 / (double(d) * double(s));
    if (!std::isfinite(k)) return;
    const int w = int(std::lround(width * k)), h = int(std::lround(height * k));
    if (w > 0 && h > 0) mGraphics->ResizeEditor(w, h, d, false);
    return;
  }
  const int W = mGraphics->Width(), H = mGraphics->Height();
  if (W < 1 || H < 1 || width < 1 || height < 1) return;
  // The smaller ratio wins so that both axes fit: a 400 x 300 design in a 1000 x 600 window at
  // screen scale 1 gives min(2.5, 2) = 2.
  const float scale = std::max(0.f, std::min(float(width) / s / float(W), float(height) / s / float(H)));
  mGraphics->ResizeEditor(W, H, scale, false);
}

bool IGfxEditorDelegate::OnKeyDown(const IKeyPress& key)
{
  if (!mGraphics) return false;
  float x = 0.f, y = 0.f;
  mGraphics->GetMouseLocation(x, y);
  return mGraphics->OnKeyDown(x, y, key);
}

bool IGfxEditorDelegate::OnKeyUp(const IKeyPress& key)
{
  if (!mGraphics) return false;
  float x = 0.f, y = 0.f;
  mGraphics->GetMouseLocation(x, y);
  return mGraphics->OnKeyUp(x, y, key);
}

void IGfxEditorDelegate::SendControlValueFromDelegate(int ctrlTag, double normalizedValue)
{
  if (!mGraphics) return;
  if (IControl* c = mGraphics->FindControlByTag(ctrlTag)) c->SetValueFromDelegate(normalizedValue, 0);
}

void IGfxEditorDelegate::SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize, const void* data)
{
  if (!mGraphics) return;
  if (IControl* c = mGraphics->FindControlByTag(ctrlTag)) c->OnMsgFromDelegate(msgTag, dataSize, data);
}

void IGfxEditorDelegate::SendMidiMsgFromDelegate(const IMidiMsg& msg)
{
  if (mGraphics)
    mGraphics->ForListedControls([&msg](IControl* c) {
      if (c->GetWantsMidi()) c->OnMidi(msg);
    });
  OnMidiMsgUI(msg);
}

void IGfxEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized)
{
  if (mGraphics)
  {
    if (!normalized)
      if (const IParam* p = ParamAt(paramIdx)) value = p->ToNormalized(value);
    // A control can hold several values, so each slot linked to this parameter is updated, not
    // just the first.
    mGraphics->ForListedControls([&](IControl* c) {
      for (int v = 0; v < c->NVals(); ++v)
        if (c->GetParamIdx(v) == paramIdx) c->SetValueFromDelegate(value, v);
    });
  }
  OnParamChangeUI(paramIdx, kDelegate);
}

void IGfxEditorDelegate::SetScreenScale(float scale)
{
  if (mGraphics) mGraphics->ApplyScreenScale(scale);
}

} // namespace ikit::igfx
