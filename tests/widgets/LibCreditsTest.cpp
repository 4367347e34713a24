// The credits panel: the credit list, the collapsed strip and the expanded
// list, which presses expand and which open links (web addresses only, and
// through the window layer without a shell), collapsing when the pointer
// leaves, hovering, and pictures of both states.
#include "widgets/LibCredits.h"

#include <string>
#include <vector>

#include "graphics/win/IGfxWin.h"
#include "platform/win/Windows.h"
#include "tests/widgets/WidgetTestRig.h"

namespace {

using namespace widgetstest;
using VELMOR::LibCredits;

// An editor that records the links it is asked to open and opens them the
// way the window layer does.
class LinkGfx : public TestGfx {
 public:
  // The window layer gets the same delegate and size as the test editor. It serves only to carry
  // out OpenURL, while drawing stays with TestGfx.
  LinkGfx(IGfxEditorDelegate& d, int w, int h) : TestGfx(d, w, h), mWindowLayer(d, w, h) {}
  // The link is recorded before it is passed on, so the list shows what the panel asked for
  // whatever the window layer then returns. The url must not be null, as a string is built from
  // it.
  bool OpenURL(const char* url, const char* title, const char* confirm, const char* error) override {
    links.push_back(url);
    return mWindowLayer.OpenURL(url, title, confirm, error);
  }
  std::vector<std::string> links;

 private:
  IGfxWin mWindowLayer;
};

// The fixture plays the panel's owner. The panel reports a change of state through
// OnCollapsedChanged, and the fixture answers by giving the table the strip or the expanded
// rectangle. Tests press rows by name, then check the state, the recorded callbacks and the
// recorded links.
class LibCreditsTest : public WidgetTest {
 protected:
  LibCreditsTest() {
    // The factory has to be set before OpenEditor, so that the editor created there is a LinkGfx.
    // Links() casts g without a check and depends on this.
    api.SetGraphicsFactory([this] { return new LinkGfx(api, 1200, 500); });
    OpenEditor();
    AddBackground();
    VELMOR::PlaneStyle panel(0.1f, IColor(255, 40, 44, 56));
    panel.BorderOn = true;
    credits.Construct(&hub, "LibCredits", -1, nullptr, nullptr, hub.Master->GetContentRect());
    credits.ExpandedStyle = panel;
    credits.CollapsedStyle = panel;
    // Only the border of the collapsed strip is drawn, so the background shows between the logos.
    credits.CollapsedStyle.FillOn = false;
    credits.OnCollapsedChanged = [this](bool collapsed) {
      changes.push_back(collapsed);
      credits.Table.Plane.Layout->SetRect(collapsed ? kStrip : kExpanded, true);
    };
    credits.AddBundleCredits();
    // This runs after the callback is set, so that the table gets the strip's rectangle before it
    // is attached.
    credits.SetCollapsed(true);
    credits.Table.Plane.Attach(g);
    // Drops what the setup itself reported, so each test sees only the changes it causes.
    changes.clear();
    Frame(*g);
  }
  LinkGfx& Links() { return *static_cast<LinkGfx*>(g); }
  // The row must exist, as the lookup result is used unchecked. The rectangle is the one from the
  // latest layout, so tests draw a frame after expanding before they rely on it.
  IRECT RowRect(const std::string& name) { return credits.Table.GetVarByName(name)->Rect; }
  // Clicks the middle of the row through the editor, so the press takes the normal route to
  // whichever plane lies there.
  void Press(const std::string& name) {
    const IRECT r = RowRect(name);
    Click(r.MW(), r.MH());
  }
  bool Hidden(const std::string& name) { return credits.Table.GetVarByName(name)->Hidden; }

  static constexpr IRECT kStrip{660.f, 445.f, 1180.f, 495.f};
  static constexpr IRECT kExpanded{200.f, 20.f, 1000.f, 440.f};
  LibCredits credits;
  std::vector<bool> changes;
};

TEST_F(LibCreditsTest, TheCreditsNameWhatTheBundleLinksWithTheirLicences) {
  std::vector<std::string> names;
  for (const LibCredits::Library& library : LibCredits::BundleLibraries()) {
    names.push_back(library.Name);
    // The expander row is not shown in the expanded list and has no page of its own to open, so
    // only the listed libraries need a web address and a licence.
    if (library.ShowExpanded) {
      const std::string link = library.Link;
      // rfind with position 0 can match only at the start, which makes this a prefix test.
      EXPECT_TRUE(link.rfind("https://", 0) == 0 || link.rfind("http://", 0) == 0) << library.Name;
      EXPECT_FALSE(std::string(library.License).empty()) << library.Name;
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"VST 3", "IKit", "FFTW", "libFLAC", "Cairo", "FreeType", "HarfBuzz", "ICU",
                                             "expat", "libpng", "libjpeg-turbo", "zlib", "fontconfig", "Roboto font",
                                             "Comfortaa font", "[...]"}));
  const VELMOR::VarTable::Rows* rows = credits.Table.GetVars();
  ASSERT_EQ(rows->size(), names.size());
  // Each row's plane is named after the panel and the library, joined by a colon.
  EXPECT_EQ((*rows)[0]->Plane->Name(), "LibCredits:VST 3");
}

TEST_F(LibCreditsTest, CollapsedTheStripShowsTheLogosAndTheExpander) {
  EXPECT_TRUE(credits.Collapsed);
  EXPECT_TRUE(credits.Table.Bridge.Horizontal);
  EXPECT_TRUE(credits.Table.Bridge.Locked);
  for (const char* shown : {"VST 3", "IKit", "[...]"}) EXPECT_FALSE(Hidden(shown)) << shown;
  for (const char* hidden : {"FFTW", "libFLAC", "Comfortaa font"}) EXPECT_TRUE(Hidden(hidden)) << hidden;
  // The unit length shares the strip (less its rounded ends) among all
  // sixteen rows, the hidden ones included.
  const float inset = 0.1f * kStrip.H() / 3.14159265f;
  // The strip is 520 by 50, so the inset is 0.1 * 50 / pi = 1.59 at each end and a unit is (520 -
  // 3.18) / 16 = 32.30.
  EXPECT_NEAR(credits.Table.UnitLength, (kStrip.W() - 2.f * inset) / 16.f, 1e-3f);
  EXPECT_NEAR(RowRect("IKit").W(), credits.Table.UnitLength, 1e-3f);
  EXPECT_LT(RowRect("VST 3").R, RowRect("IKit").L + 0.01f);
}

TEST_F(LibCreditsTest, APressOnTheStripExpandsInsteadOfOpeningALink) {
  Press("IKit");
  EXPECT_FALSE(credits.Collapsed);
  // Exactly one notification, with false for expanded. The rectangle checked below was set by the
  // fixture's callback in answer to it.
  EXPECT_EQ(changes, std::vector<bool>{false});
  EXPECT_TRUE(Links().links.empty());
  EXPECT_EQ(credits.Table.Plane.Rect(), kExpanded);
  EXPECT_FALSE(credits.Table.Bridge.Horizontal);
  int shown = 0;
  for (const auto& row : *credits.Table.GetVars()) shown += !row->Hidden;
  // Sixteen rows less the expander.
  EXPECT_EQ(shown, 15);  // every library, not the expander
  EXPECT_TRUE(Hidden("[...]"));
}

TEST_F(LibCreditsTest, APressOnALineOpensItsWebPageThroughTheShellWithoutAShell) {
  Press("[...]");
  ASSERT_FALSE(credits.Collapsed);
  // The expanded rows need a frame before the press below looks up where FFTW is.
  Frame(*g);
  // The record counts calls across tests, so the check compares with the count before the press
  // and not with 1.
  const int before = standin::win::LastShellExecute().calls;
  Press("FFTW");
  EXPECT_EQ(Links().links, std::vector<std::string>{"https://www.fftw.org/"});
  const standin::win::ShellRecord shell = standin::win::LastShellExecute();
  EXPECT_EQ(shell.calls, before + 1);
  EXPECT_EQ(shell.operation, u"open");
  EXPECT_EQ(shell.file, u"https://www.fftw.org/");
  // The address is passed as the file to open, with no command line next to it. The list also
  // stays expanded after a link was opened.
  EXPECT_TRUE(shell.parameters.empty());
  EXPECT_FALSE(credits.Collapsed);
}

TEST_F(LibCreditsTest, OnlyWebAddressesAreOpened) {
  for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", "C:\\Windows\\notepad.exe", "", "/bin/sh"})
    credits.AddCredit(std::string("Bad ") + link, link, "none", nullptr, false, true);
  Press("FFTW");  // expands
  Frame(*g);
  for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", "C:\\Windows\\notepad.exe", "", "/bin/sh"}) {
    SCOPED_TRACE(link);
    // Calls the row's handler directly, without hit testing, so the rows need not be visible or
    // laid out. The null control and empty rectangle show that the handler needs neither.
    credits.Table.GetVarByName(std::string("Bad ") + link)->Plane->MouseDown(nullptr, IRECT(), 0.f, 0.f, kLeft);
  }
  EXPECT_TRUE(Links().links.empty());
}

TEST_F(LibCreditsTest, LeavingTheExpandedListCollapsesIt) {
  Press("VST 3");
  ASSERT_FALSE(credits.Collapsed);
  changes.clear();
  credits.Table.Plane.OnMouseOut(g, credits.Table.Plane.Control, credits.Table.Plane.Rect());
  EXPECT_TRUE(credits.Collapsed);
  EXPECT_EQ(changes, std::vector<bool>{true});
  EXPECT_EQ(credits.Table.Plane.Rect(), kStrip);
  EXPECT_TRUE(Hidden("FFTW"));
}

// A right button drag of 80 units would move a table that can scroll. The strip's bridge is
// locked, so its range stays as it was, and the right press does not expand the panel either.
TEST_F(LibCreditsTest, TheCollapsedStripDoesNotScroll) {
  const auto before = credits.Table.Bridge.Current;
  const IRECT r = RowRect("IKit");
  Down(r.MW(), r.MH(), kRight);
  Drag(r.MW() - 80.f, r.MH(), -80.f, 0.f, kRight);
  Up(r.MW() - 80.f, r.MH(), kRight);
  EXPECT_TRUE(credits.Collapsed);
  EXPECT_EQ(credits.Table.Bridge.Current, before);
}

// Frame returns false when there was nothing to redraw. Expanding may take two frames to settle,
// and the third must be idle. A panel that marks itself dirty while drawing would fail here.
TEST_F(LibCreditsTest, DrawingSettlesWithoutRedrawingEveryFrame) {
  Frame(*g);
  EXPECT_FALSE(Frame(*g));
  Press("IKit");
  Frame(*g);
  Frame(*g);
  EXPECT_FALSE(Frame(*g));
}

TEST_F(LibCreditsTest, HoveringALineColoursItsLinkOnly) {
  Press("IKit");
  Frame(*g);
  const IRECT hovered = RowRect("zlib");
  const IRECT other = RowRect("expat");
  g->pointerX = hovered.L + 5.f;
  g->pointerY = hovered.MH();
  // Setting the pointer fields sends no mouse event, so the redraw is asked for by hand. The row
  // finds out that it is hovered while it draws.
  credits.Table.Plane.Redraw(g);
  Frame(*g);
  KeepWidgetPng(*g, "credits_expanded.png");
  // Counts strongly blue pixels between two fractions of the row's width. Colours are 0xRRGGBB:
  // blue must exceed 200 and red stay below 60, which rules out white and grey text.
  auto bluePixels = [&](const IRECT& row, double from, double to) {
    int n = 0;
    for (float x = row.L + row.W() * float(from); x < row.L + row.W() * float(to); x += 1.f) {
      for (float y = row.T; y < row.B; y += 1.f) {
        const uint32_t c = Rgb(x, y);
        n += (c & 0xFF) > 200 && ((c >> 16) & 0xFF) < 60;
      }
    }
    return n;
  };
  EXPECT_GT(bluePixels(hovered, 0.3, 0.7), 10);
  // The pointer is over the left end of the row, yet only the link in the middle changes colour,
  // not the text before it.
  EXPECT_EQ(bluePixels(hovered, 0.1, 0.3), 0);
  EXPECT_EQ(bluePixels(other, 0.3, 0.7), 0);
}

TEST_F(LibCreditsTest, PictureOfTheStrip) {
  Frame(*g);
  KeepWidgetPng(*g, "credits_collapsed.png");
  const IRECT logo = RowRect("IKit");
  // The strip's own style has no fill, so the panel's fill cannot make this check pass.
  EXPECT_NE(Rgb(logo.MW(), logo.MH()), kBackgroundRgb);
}

}  // namespace
