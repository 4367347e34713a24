// Graphics context: control list, z-order, tags, iteration, the frame check
// and the paint of dirty rectangles.
// Thread: ui. Owns the controls of its list, the corner resizer and overlays.
#include "graphics/IGfx.h"

#include <cmath>

#include "graphics/FrameDamage.h"
#include "graphics/ICornerResizerControl.h"
#include "graphics/IGfxEditorDelegate.h"

namespace ikit::igfx {

// Keeps the controls in paint order, finds which areas need a repaint and paints them. A frame
// takes two steps: IsDirty applies queued z-order moves, runs the tick and animation functions and
// collects a padded rectangle per dirty control; Draw aligns those rectangles to pixels and draws
// the controls that touch them, clipped. The corner resizer and then the overlays follow the list,
// so they paint on top. Controls are deleted in ForgetControl or RemoveAllControls, after captures
// and the hover, text-entry and menu pointers to them are dropped.
IGfx::IGfx(IGfxEditorDelegate& dlg, int w, int h, int fps, float scale)
: mWidth(w), mHeight(h), mFPS(60), mDrawScale(scale), mDelegate(&dlg)
{
  mCtrlTags.max_load_factor(1.f);
  mCtrlTags.rehash(8);
  RetainSharedCaches();
}

IGfx::~IGfx()
{
  mCursorHidden = false;
  RemoveAllControls();
  ReleaseSharedCaches();
}

IControl* IGfx::AddControl(IControl* control, const char* group, int zIndex)
{
  if (!control) return nullptr;
  control->SetDelegate(mDelegate);
  // The context the delegate holds; a context made outside the delegate
  // (offscreen rendering) gives itself.
  IGfx* held = mDelegate ? mDelegate->GetUI() : nullptr;
  control->SetGraphics(held ? held : this);
  // Delegate and context are set before the hooks run, so OnInit may use both. OnInit, OnResize
  // and OnRescale run before the control is in the list; OnAttached runs once it is, so a
  // container's attach function can add further controls after it.
  control->OnInit();
  control->OnResize();
  control->OnRescale();
  control->SetGroup(group);
  if (zIndex < 0)
    mControls.Add(control);
  else
    mControls.Insert(std::min(zIndex, NControls()), control);
  control->OnAttached();
  return control;
}

void IGfx::MoveControlToIndex(IControl* control, int index)
{
  if (!control) return;
  const int i = mControls.Find(control);
  if (i < 0) return;
  const int n = NControls();
  // The index is the final position, as the control is removed before it is inserted: in A B C D,
  // moving A to 2 gives B C A D. The largest valid one is n - 1.
  const int target = index < 0 ? n - 1 : std::min(index, n - 1);
  if (target == i) return;
  mControls.Remove(i);
  mControls.Insert(target, control);
}

void IGfx::ForgetControl(IControl* control)
{
  if (!control) return;
  if (ControlIsCaptured(control)) ReleaseAllCaptures();
  if (mMouseOver == control)
  {
    mMouseOver = nullptr;
    mMouseOverIdx = -1;
  }
  if (mInTextEntry == control) mInTextEntry = nullptr;
  if (mInPopupMenu == control) mInPopupMenu = nullptr;
  for (auto it = mCtrlTags.begin(); it != mCtrlTags.end();)
    it = (it->first >= 0 && it->second == control) ? mCtrlTags.erase(it) : std::next(it);
  // A pending z-order move of a deleted control would touch freed memory.
  std::erase_if(mPendingZMoves, [control](const ZOrderMove& m) { return m.control == control; });
  // Only a control in the list is deleted here; for others just the references above go.
  const int i = mControls.Find(control);
  if (i >= 0)
  {
    mControls.Remove(i);
    delete control;
  }
  SetAllControlsDirty();
}

void IGfx::RemoveAllControls()
{
  ReleaseAllCaptures();
  mMouseOver = nullptr;
  mMouseOverIdx = -1;
  mInTextEntry = nullptr;
  mInPopupMenu = nullptr;
  mPendingZMoves.clear();
  mCornerResizer.reset();
  for (int i = mOverlayControls.GetSize() - 1; i >= 0; --i) delete mOverlayControls.Get(i);
  mOverlayControls.RemoveAll();
  mCtrlTags.clear();
  for (int i = mControls.GetSize() - 1; i >= 0; --i) delete mControls.Get(i);
  mControls.RemoveAll();
}

void IGfx::RegisterControlTag(int tag, IControl* control)
{
  if (control) mCtrlTags[tag] = control;
}

IControl* IGfx::FindControlByTag(int tag) const
{
  auto it = mCtrlTags.find(tag);
  return it == mCtrlTags.end() ? nullptr : it->second;
}

// Takes ownership, but unlike AddControl runs no OnInit, OnResize, OnRescale or OnAttached.
// UpdatePeers does not reach overlays, as it walks only the list.
void IGfx::AddOverlayControl(IControl* control)
{
  if (!control) return;
  control->SetDelegate(mDelegate);
  control->SetGraphics(this);
  mOverlayControls.Add(control);
}

void IGfx::ForListedControls(const IControlFunction& func)
{
  for (int i = 0; i < NControls(); ++i)
    if (IControl* c = mControls.Get(i)) func(c);
}

void IGfx::ForEachControlFunc(const IControlFunction& func)
{
  ForListedControls(func);
  if (mCornerResizer) func(mCornerResizer.get());
  for (int i = 0; i < mOverlayControls.GetSize(); ++i)
    if (IControl* c = mOverlayControls.Get(i)) func(c);
}

void IGfx::SetAllControlsDirty()
{
  ForEachControlFunc([](IControl* c) { c->SetDirty(false, -1); });
}

void IGfx::SetAllControlsClean()
{
  ForEachControlFunc([](IControl* c) { c->SetClean(); });
}

void IGfx::UpdatePeers(IControl* caller, int valIdx)
{
  if (!caller) return;
  const int paramIdx = caller->GetParamIdx(valIdx);
  if (paramIdx < 0) return;
  const double value = caller->GetValue(valIdx);
  // Peers get the value through SetValueFromHost, whose base version repaints without sending, so
  // the change does not echo back to the caller. In each peer only the first slot bound to the
  // parameter is set.
  ForListedControls([&](IControl* c) {
    if (c == caller) return;
    const int slot = c->LinkedToParam(paramIdx);
    if (slot >= 0) c->SetValueFromHost(value, slot);
  });
}

// Moves r inside p instead of just cutting it: with p spanning 0 to 100, -10 to 20 becomes 0 to
// 30, and 90 to 120 becomes 69 to 99. A span too long for p is cut to end at p.R - 1.
void IGfx::Clank(IRECT& r, const IRECT& p)
{
  if (r.L < p.L)
  {
    r.R = std::min(p.R - 1.f, r.R + p.L - r.L);
    r.L = p.L;
  }
  if (r.T < p.T)
  {
    r.B = std::min(p.B - 1.f, r.B + p.T - r.T);
    r.T = p.T;
  }
  if (r.R >= p.R)
  {
    r.L = std::max(p.L, r.L - (r.R - p.R + 1.f));
    r.R = p.R - 1.f;
  }
  if (r.B >= p.B)
  {
    r.T = std::max(p.T, r.T - (r.B - p.B + 1.f));
    r.B = p.B - 1.f;
  }
}

// Grows r outward to whole device pixels, so no partly covered pixel is missed: at scale 1.5, a
// left edge of 10.3 becomes floor(15.45) / 1.5 = 10 and a right edge of 20.1 becomes ceil(30.15) /
// 1.5, about 20.67.
IRECT IGfx::PixelAligned(const IRECT& r, float scale)
{
  if (scale <= 0.f) return r;
  const double inv = 1.0 / double(scale);
  return IRECT(float(std::floor(r.L * scale) * inv), float(std::floor(r.T * scale) * inv),
               float(std::ceil(r.R * scale) * inv), float(std::ceil(r.B * scale) * inv));
}

bool IGfx::IsDirty(IRECTList& rects)
{
  // Moves may be queued while they run; take the current batch first.
  std::vector<ZOrderMove> moves;
  moves.swap(mPendingZMoves);
  for (const ZOrderMove& m : moves) MoveControlToIndex(m.control, m.index);
  if (mDisplayTickFunc) mDisplayTickFunc();
  // Animations run before the dirty areas are collected, so what they change is painted in this
  // frame.
  ForEachControlFunc([](IControl* c) {
    if (c->GetAnimationFunction()) c->GetAnimationFunction()(c);
  });
  bool dirty = false;
  ForEachControlFunc([&](IControl* c) {
    if (!c->IsDirty()) return;
    IRECT r = c->GetDirtyArea().Empty() ? c->GetRECT() : c->GetDirtyArea();
    r = Padded(r, 0.75f);
    if (IControl* parent = c->GetParent()) Clank(r, Padded(parent->GetRECT(), 0.75f));
    rects.Add(r);
    dirty = true;
  });
  return dirty;
}

void IGfx::Draw(IRECTList& rects)
{
  if (rects.Size() == 0) return;
  const float scale = GetTotalScale();
  BeginFrame();
  IRECTList damage;
  if (mStrict)
  {
    IRECT area;
    for (int i = 0; i < rects.Size(); ++i) area = area.Union(rects.Get(i));
    DrawPass(PixelAligned(area, scale), scale);
    damage.Add(PixelAligned(area, scale));
  }
  else
  {
    // The caller's list is changed in place: aligned first, then merged on the pixel grid.
    for (int i = 0; i < rects.Size(); ++i) rects.Set(i, PixelAligned(rects.Get(i), scale));
    rects.Consolidate();
    for (int i = 0; i < rects.Size(); ++i) DrawPass(rects.Get(i), scale);
    for (int i = 0; i < rects.Size(); ++i) damage.Add(rects.Get(i));
  }
  // The list is a local, so the pointer is set just for EndFrame and cleared before the list goes
  // away.
  SetFrameDamage(&damage);
  EndFrame();
  SetFrameDamage(nullptr);
}

namespace {
thread_local const IRECTList* tFrameDamage = nullptr;
} // namespace

void SetFrameDamage(const IRECTList* rects) { tFrameDamage = rects; }
const IRECTList* CurrentFrameDamage() { return tFrameDamage; }

void IGfx::DrawPass(const IRECT& bounds, float scale)
{
  ForEachControlFunc([&](IControl* c) { DrawControl(c, bounds, scale); });
}

void IGfx::DrawControl(IControl* control, const IRECT& bounds, float scale)
{
  if (!control) return;
  // A hidden control is skipped, except the first in the list, which is drawn regardless.
  if (control->IsHidden() && mControls.Get(0) != control) return;
  const IRECT c = PixelAligned(Padded(control->GetRECT(), 0.75f), scale);
  IRECT clip = bounds.Intersects(c) ? bounds.Intersect(c) : IRECT();
  if (clip.W() <= 0.f || clip.H() <= 0.f) return;
  // Ancestors, the parent first; a cycle in the links ends the walk.
  int depth = 0;
  for (IControl* p = control->GetParent(); p && depth < 64; p = p->GetParent(), ++depth)
  {
    const IRECT a = PixelAligned(Padded(p->GetRECT(), 0.75f), scale);
    if (!clip.Intersects(a)) return;
    Clank(clip, a);
  }
  // Transform and path left by the previous control are cleared so they cannot affect this one.
  ResetTransform(true);
  PathClear();
  SetClipRegion(clip);
  mClipRECT = clip;
  control->Draw(*this);
  FinishRegion(clip);
}

int IGfx::SetMouseCursor(int cursorType)
{
  const int previous = mCursorType;
  mCursorType = cursorType;
  return previous;
}

void IGfx::RegisterGestureKind(int kind)
{
  if (std::find(mRegisteredGestures.begin(), mRegisteredGestures.end(), kind) == mRegisteredGestures.end())
    mRegisteredGestures.push_back(kind);
}

float IGfx::MeasureText(const IText& text, const char* str, IRECT& bounds)
{
  if (!str || !*str) return 0.f;
  return BackendMeasureText(text, str, bounds);
}

void IGfx::DrawMultiLineText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend)
{
  BackendDrawText(text, "Unsupported", bounds, blend);
}

} // namespace ikit::igfx
