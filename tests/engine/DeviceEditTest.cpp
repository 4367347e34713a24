// Devices coming into and leaving the tree: the type bans, band sub-chains,
// selection on adding, the add-device and delete-all menus, deleting with
// the selection that follows, requests held weakly, and the lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TextDevices.h"
#include "planes/LayoutManager.h"
#include "planes/PlugMaster.h"
#include "tests/support/DeviceFrames.h"

namespace {

using namespace enginetest;
using VELMOR::ContextMenu;
using VELMOR::DeviceMenuLook;
using Type = ThumpkinDevice::Type;

// Shared by the tests of both chains: the flag decides whether the inherited manager is a main
// chain or a designer chain.
class DeviceEditTest : public TreeFixture {
 protected:
  explicit DeviceEditTest(bool designer = false) : TreeFixture(designer) {}
};

class DesignerEditTest : public DeviceEditTest {
 protected:
  DesignerEditTest() : DeviceEditTest(true) {}
};

TEST_F(DeviceEditTest, EachChainRefusesItsBannedTypes) {
  struct Case {
    Type type;
    bool mainRefuses;
    bool designerRefuses;
  };
  // The refusals mirror each other: oscillator and distortion are refused only by the designer
  // chain, the two wave types only by the main chain. The last three types are accepted by both.
  const Case cases[] = {{Type::Oscillator, false, true},  {Type::Distortion, false, true},
                        {Type::WaveDesigner, true, false}, {Type::WaveSelector, true, false},
                        {Type::EQ, false, false},          {Type::Sampler, false, false},
                        {Type::Filter, false, false}};
  // The fixture's manager is the main chain here, so one loop can put each type to both chains.
  DeviceManager designer;
  designer.Construct(nullptr, nullptr, &hub, VELMOR::PlaneStyle(), true, KnobKinds());
  for (const Case& c : cases) {
    SCOPED_TRACE(VELMOR::ThumpkinDeviceKinds().Tag(c.type));
    for (DeviceManager* chain : {&manager, &designer}) {
      const bool refused = chain == &manager ? c.mainRefuses : c.designerRefuses;
      const auto before = chain->GetAllDevices();
      // A null result is the refusal, so callers have to check what they get. The size check below
      // makes sure that a refused device does not stay in the tree either.
      ThumpkinDevice* added = chain->AddDeviceOfType(c.type, -1, nullptr, false);
      EXPECT_EQ(added == nullptr, refused);
      EXPECT_EQ(chain->GetAllDevices().size(), before.size() + (refused ? 0u : 1u));
    }
  }
}

TEST_F(DeviceEditTest, AMultibandRowGetsThreeBandsWithTheLowBandCurrent) {
  ThumpkinDevice* bands = Add(Type::Multiband);
  ThumpkinDevice* tool = Add(Type::Tool);
  const auto row = manager.GetVariableByDevice(bands);
  ASSERT_EQ(row->SubChains.size(), 3u);
  EXPECT_EQ(row->SubChains[0]->Name, "Low");
  EXPECT_EQ(row->SubChains[1]->Name, "Mid");
  EXPECT_EQ(row->SubChains[2]->Name, "High");
  // The row holds its current chain weakly, so it has to be locked before it can be compared with
  // the owning entry in SubChains.
  EXPECT_EQ(row->ActiveChain.lock(), row->SubChains[0]);
  // No band is named here: a device added to the multiband goes into the chain that is current,
  // which is the low band.
  ThumpkinDevice* inLow = Add(Type::Clipper, bands);
  EXPECT_EQ(row->SubChains[0]->Rows.empty(), false);
  // The parent is the multiband device itself, although the row sits in one of its bands.
  EXPECT_EQ(manager.GetParent(inLow), bands);
  const auto toolRow = manager.GetVariableByDevice(tool);
  // A device without bands still has one sub-chain, so its children have a place to go.
  ASSERT_EQ(toolRow->SubChains.size(), 1u);
  EXPECT_EQ(toolRow->SubChains[0]->Name, "init");
}

TEST_F(DeviceEditTest, AddingSelectsTheNewDeviceOnlyWhenAsked) {
  ThumpkinDevice* first = Add(Type::EQ);
  EXPECT_EQ(manager.GetSelectedDevice(), first) << "no selection before: the first device";
  Add(Type::Tool);
  EXPECT_EQ(manager.GetSelectedDevice(), first);
  // Position 1 is the place of the first device, because positions count the plus rows and
  // position 0 is the plus row in front. The clipper therefore lands before the equalizer.
  ThumpkinDevice* chosen = manager.AddDeviceOfType(Type::Clipper, 1, nullptr, true);
  EXPECT_EQ(manager.GetSelectedDevice(), chosen);
  EXPECT_EQ(Shape(), (std::vector<std::string>{"TH-CLIP", "TH-EQ", "TH-TOOL"}));
  // Below a soloed parent the new device is soloed too.
  manager.SetDeviceSolo(first, true);
  // The parent was soloed before the child is added, so the child can only have its solo state
  // from being added there.
  ThumpkinDevice* child = Add(Type::Pitch, first);
  EXPECT_TRUE(child->DeviceIsSolo);
  EXPECT_TRUE(child->needsUpdate);
}

// Records what a menu asks to have drawn instead of drawing it. Each row leaves one description in
// looks, so the tests can compare a menu's rows and find a row by its text.
class MenuTest : public DeviceEditTest {
 protected:
  explicit MenuTest(bool designer = false) : DeviceEditTest(designer) {
    hub.Layout = new VELMOR::LayoutManager(&hub);
    hub.Master = new VELMOR::PlugMaster(&hub, "PlugMaster");
    // Runs after Layout and Master are set, since they are what the hub has to share.
    hub.ShareManagers();
    // Each row asks for its drawing once, in order, with its look and caption.
    manager.Links.MenuRowDrawer = [this](DeviceMenuLook look, const std::string& caption) {
      looks.push_back(Describe(look, caption));
      // The returned function draws nothing but is not empty, so a row that uses it still counts
      // as having a draw function.
      return ContextMenu::EntryDrawFunc([](ikit::igfx::IGfx&, const ikit::igfx::IRECT&, const ikit::igfx::IBlend&) {});
    };
  }
  static std::string Describe(DeviceMenuLook look, const std::string& caption) {
    switch (look) {
      case DeviceMenuLook::Blank: return "blank";
      case DeviceMenuLook::Separator: return "separator";
      case DeviceMenuLook::WhiteSeparator: return "white separator";
      case DeviceMenuLook::PasteIcon: return "paste";
      case DeviceMenuLook::CentredCaption: return "centred " + caption;
      // A plain caption leaves the switch and is returned without a prefix, so "Tool" is described
      // as Tool and a centred row as its caption behind "centred ".
      case DeviceMenuLook::Caption: break;
    }
    return caption;
  }
  ContextMenu::Menu Build(float x, float y, int position, ThumpkinDevice* parent) {
    // Without clearing, the rows of an earlier menu would stay in front and RowOf would return
    // their places.
    looks.clear();
    return manager.GetAddDeviceMenu(x, y, position, parent);
  }
  // Presses the row as the context menu does.
  static void Press(const ContextMenu::MenuPoint& row) { row.OnMouseDown(0.f, 0.f, ikit::igfx::IMouseMod()); }
  // The index in looks is also the index in the menu's Points, because each row asks once and in
  // order. A description that is not there gives looks.size(), one past the last row, so a result
  // that may be missing has to be checked before use.
  size_t RowOf(const std::string& description) const {
    return static_cast<size_t>(std::find(looks.begin(), looks.end(), description) - looks.begin());
  }

  std::vector<std::string> looks;
};

class DesignerMenuTest : public MenuTest {
 protected:
  DesignerMenuTest() : MenuTest(true) {}
};

TEST_F(MenuTest, TheMainChainsMenuHasFourteenRows) {
  const ContextMenu::Menu menu = Build(100.f, 50.f, -1, nullptr);
  EXPECT_EQ(looks, (std::vector<std::string>{"blank", "Oscillator", "Sampler", "separator", "Envelope", "Equalizer",
                                             "Pitch", "Saturator", "Clipper", "Distortion", "Reverb",
                                             "white separator", "Tool", "paste"}));
  ASSERT_EQ(menu.Points.size(), 14u);
  const float u = hub.Master->GetSizeUnit(1.f);
  // With a unit of zero the size checks below would hold for a menu without any extent.
  ASSERT_GT(u, 0.f);
  EXPECT_FLOAT_EQ(menu.Anchor.L, 100.f);
  EXPECT_FLOAT_EQ(menu.Anchor.T, 50.f);
  EXPECT_FLOAT_EQ(menu.Anchor.R, 100.f + 8.f * u);
  // The menu is 8 units wide and one unit high for each of its 14 rows.
  EXPECT_FLOAT_EQ(menu.Anchor.B, 50.f + 14.f * u);
  manager.Links.UIScaling = [] { return 1.5f; };
  // The interface scale multiplies the height: 14 rows at 1.5 make 21 units.
  EXPECT_FLOAT_EQ(Build(0.f, 0.f, -1, nullptr).Anchor.B, 14.f * 1.5f * u);
  EXPECT_EQ(manager.MenuTextStyle.mAlign, ikit::igfx::kAlignNear);
  // Every row is drawn by its own function and keeps the menu open while
  // pressed; pressing the blank row or a separator changes nothing.
  for (const ContextMenu::MenuPoint& row : menu.Points) {
    EXPECT_TRUE(row.Caption.empty());
    EXPECT_TRUE(row.CustomDraw);
    EXPECT_TRUE(row.DrawFunc);
    EXPECT_TRUE(row.OnMouseDown);
  }
  // The rebuilt menu above has the same rows, so places found in its looks also fit the older menu
  // pressed here.
  for (size_t i : {RowOf("blank"), RowOf("separator"), RowOf("white separator")}) Press(menu.Points[i]);
  EXPECT_TRUE(manager.GetAllDevices().empty());
  EXPECT_FALSE(manager.GetUserInteracted());
}

TEST_F(DesignerMenuTest, TheDesignerChainsMenuHasFourteenRows) {
  Build(0.f, 0.f, -1, nullptr);
  // Still fourteen rows: the two wave types come in where the oscillator and the distortion, which
  // this chain refuses, fall out.
  EXPECT_EQ(looks, (std::vector<std::string>{"blank", "Wave Design", "Wave Select", "Sampler", "separator",
                                             "Envelope", "Equalizer", "Pitch", "Saturator", "Clipper", "Reverb",
                                             "white separator", "Tool", "paste"}));
}

TEST_F(MenuTest, ARowAddsItsDeviceWhereTheLatestMenuPoints) {
  ThumpkinDevice* osc = Add(Type::Oscillator);
  ThumpkinDevice* sat = Add(Type::Saturator);
  const ContextMenu::Menu older = Build(0.f, 0.f, -1, nullptr);
  const size_t clipper = RowOf("Clipper");
  // RowOf reports a missing row as one past the end, so the index is checked before the older menu
  // is accessed with it.
  ASSERT_LT(clipper, older.Points.size());
  Build(0.f, 0.f, -1, sat);  // redirects the rows of the older menu
  // The older menu was built for the top level. Its clipper still goes below the saturator,
  // because the rows use the target of the menu built last.
  Press(older.Points[clipper]);
  EXPECT_EQ(Shape(), (std::vector<std::string>{"TH-OSC", "TH-SAT", "  TH-CLIP"}));
  EXPECT_EQ(manager.GetSelectedDevice()->TypeToTag(), "TH-CLIP");
  EXPECT_TRUE(manager.GetUserInteracted());
  // Asking for the flag also clears it, so the second call in a row gives false.
  EXPECT_FALSE(manager.GetUserInteracted()) << "reported once";

  // A menu whose parent left the tree adds nothing.
  const ContextMenu::Menu menu = Build(0.f, 0.f, -1, osc);
  // The parent goes after the menu was built and before the row is pressed, as when a menu is left
  // open during a deletion.
  manager.DeleteDeviceNow(osc);
  Press(menu.Points[RowOf("Sampler")]);
  EXPECT_EQ(Shape(), (std::vector<std::string>{"TH-SAT", "  TH-CLIP"}));
}

TEST_F(MenuTest, ThePasteRowRequestsAPasteForTheIdleStep) {
  ThumpkinDevice* sat = Add(Type::Saturator);
  const ContextMenu::Menu menu = Build(0.f, 0.f, 1, sat);
  // The paste row closes the menu, so the press below can take the last row.
  ASSERT_EQ(RowOf("paste"), menu.Points.size() - 1);
  Press(menu.Points.back());  // with an empty clipboard, too
  // The press itself counts as an interaction, even though the idle step then finds nothing to
  // paste.
  EXPECT_TRUE(manager.GetUserInteracted());
  manager.OnIdle();
  EXPECT_EQ(Shape(), (std::vector<std::string>{"TH-SAT"}));
}

TEST_F(MenuTest, TheDeleteAllRowDeletesOnTheNextIdleStepAndCommits) {
  Add(Type::EQ);
  Add(Type::Tool);
  int commits = 0;
  manager.Links.CommitState = [&] { ++commits; };
  // This menu is not made through Build, so the record has to be cleared by hand.
  looks.clear();
  const ContextMenu::Menu menu = manager.GetDeleteAllDevicesMenu(10.f, 20.f);
  ASSERT_EQ(menu.Points.size(), 1u);
  EXPECT_EQ(looks, std::vector<std::string>{"centred Delete all devices"});
  // Unlike the rows of the add menu, this one is not marked as drawn by its own function, although
  // it also asks the row drawer for a look.
  EXPECT_FALSE(menu.Points[0].CustomDraw);
  EXPECT_FLOAT_EQ(menu.Anchor.B - menu.Anchor.T, hub.Master->GetSizeUnit(1.f));
  Press(menu.Points[0]);
  EXPECT_EQ(Shape().size(), 2u);
  EXPECT_EQ(commits, 0);
  manager.OnIdle();
  EXPECT_TRUE(Shape().empty());
  EXPECT_EQ(commits, 1);
  // A second idle step must not commit again: the request was used up by the first one.
  manager.OnIdle();
  EXPECT_EQ(commits, 1);
}

// Deleting: the device row that takes the deleted one's place is selected,
// the last one when the deleted one was last.
TEST_F(DeviceEditTest, DeletingSelectsTheDeviceThatTookThePlace) {
  struct Case {
    const char* name;
    int selected;
    int deleted;
    int expected;  // index into the devices left; -1 none
    int count;
  };
  // With devices 0, 1, 2 and 1 deleted, 0 and 2 are left, and index 1 is the old 2. Deleting 2
  // leaves 0 and 1, so the last one is taken. In the fourth case 0 was selected, yet the selection
  // still moves to the device behind the deleted one.
  const Case cases[] = {
      {"the selected middle one", 1, 1, 1, 3},  {"the selected last one", 2, 2, 1, 3},
      {"the only one", 0, 0, -1, 1},            {"one that is not selected", 0, 1, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager.DeleteAllDevices();
    std::vector<ThumpkinDevice*> devices;
    // All devices have the same type, so only their places can tell them apart.
    for (int i = 0; i < c.count; ++i) devices.push_back(Add(Type::Tool));
    manager.SelectDevice(devices[static_cast<size_t>(c.selected)], false);
    manager.DeleteDevice(devices[static_cast<size_t>(c.deleted)]);
    EXPECT_EQ(manager.GetAllDevices().size(), static_cast<size_t>(c.count)) << "nothing before the idle step";
    manager.OnIdle();
    const auto left = manager.GetListedDevices();
    ASSERT_EQ(left.size(), static_cast<size_t>(c.count - 1));
    // The case without a device left is sorted out first, because -1 turned into a size_t would be
    // a huge index.
    EXPECT_EQ(manager.GetSelectedDevice(), c.expected < 0 ? nullptr : left[static_cast<size_t>(c.expected)]);
  }
}

TEST_F(DeviceEditTest, OfTwoDeleteRequestsOnlyTheLastIsCarriedOut) {
  ThumpkinDevice* a = Add(Type::EQ);
  ThumpkinDevice* b = Add(Type::Tool);
  manager.DeleteDevice(a);
  // The manager keeps one delete request, so this one takes the place of the request for a, and a
  // stays in the tree.
  manager.DeleteDevice(b);
  manager.OnIdle();
  EXPECT_EQ(manager.GetAllDevices(), std::vector<ThumpkinDevice*>{a});
}

// A request outlives nothing it names: a device freed by a load, a delete-all
// or another deletion is not touched when the request comes due.
TEST_F(DeviceEditTest, ADeleteRequestForADeviceThatWentDoesNothing) {
  struct Case {
    const char* name;
    std::function<void(ThumpkinDevice*)> free;
  };
  const Case cases[] = {
      {"a state load",
       [this](ThumpkinDevice*) { ASSERT_TRUE(LoadTree(manager, VELMOR::Tag("TH-Devices", VELMOR::Tag("TH-EQ", "")))); }},
      {"delete all", [this](ThumpkinDevice*) { manager.DeleteAllDevices(); }},
      {"removed from the chain", [this](ThumpkinDevice* d) { manager.Chain.Remove(d, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager.DeleteAllDevices();
    ThumpkinDevice* doomed = Add(Type::Tool);
    // The request is made while the device still exists; the case then frees it before the idle
    // step comes.
    manager.DeleteDevice(doomed);
    c.free(doomed);
    // The new device may be given the very address of the freed one. A request that kept a plain
    // pointer could then delete the survivor.
    ThumpkinDevice* survivor = Add(Type::Clipper);
    manager.SelectDevice(survivor, false);
    const auto before = manager.GetAllDevices();
    EXPECT_NO_THROW(manager.OnIdle());
    EXPECT_EQ(manager.GetAllDevices(), before);
    EXPECT_EQ(manager.GetSelectedDevice(), survivor);
  }
}

TEST_F(DeviceEditTest, ADeviceWithoutARowIsNotDeleted) {
  ThumpkinDevice* a = Add(Type::EQ);
  ThumpkinDevice* b = Add(Type::Tool);
  manager.SelectDevice(b, false);
  DeviceManager other;
  other.Construct(nullptr, nullptr, &hub, VELMOR::PlaneStyle(), false, KnobKinds());
  // The stranger is a living device of another manager, so the pointer is valid and only the
  // missing row in this tree keeps it from being deleted.
  ThumpkinDevice* stranger = other.AddDeviceOfType(Type::EQ, -1, nullptr, false);
  manager.DeleteDeviceNow(stranger);
  EXPECT_EQ(manager.GetAllDevices(), (std::vector<ThumpkinDevice*>{a, b}));
  EXPECT_EQ(manager.GetSelectedDevice(), b);
  // The other manager keeps its device as well: the call reaches into neither tree.
  EXPECT_EQ(other.GetAllDevices(), std::vector<ThumpkinDevice*>{stranger});
}

TEST_F(DeviceEditTest, SelectingWithoutADeviceKeepsOrTakesTheFirst) {
  manager.SelectDevice(nullptr, true);  // nothing to select: nothing changes
  EXPECT_EQ(manager.GetSelectedDevice(), nullptr);
  ThumpkinDevice* a = Add(Type::EQ);
  ThumpkinDevice* b = Add(Type::Tool);
  // The first device was selected on being added, so the selection is cleared to see the call
  // without a device choose one itself.
  manager.Table.ClearSelection();
  manager.SelectDevice(nullptr, true);
  EXPECT_EQ(manager.GetSelectedDevice(), a);
  // The counters are attached after a was selected, so they cover only the two calls below. The
  // first deselects a and selects b, the second announces b once more: one deselection, two
  // selections.
  int selected = 0, deselected = 0;
  b->onSelected = [&] { ++selected; };
  a->onDeselected = [&] { ++deselected; };
  manager.SelectDevice(b, true);
  manager.SelectDevice(nullptr, true);
  EXPECT_EQ(manager.GetSelectedDevice(), b);
  EXPECT_EQ(deselected, 1);
  EXPECT_EQ(selected, 2);
}

TEST_F(DeviceEditTest, LookupsBetweenDevicesRowsAndPositions) {
  ThumpkinDevice* osc = Add(Type::Oscillator);
  ThumpkinDevice* env = Add(Type::Envelope, osc);
  ThumpkinDevice* eq = Add(Type::EQ, env);
  ThumpkinDevice* sat = Add(Type::Saturator);
  // Fills LaidOut with the current rows, which the loop below compares with GetDevice index by
  // index.
  manager.Table.UpdateVarRects();
  const int rows = static_cast<int>(manager.Table.LaidOut.size());
  // An index outside the rows, just before the first or just behind the last, gives null.
  EXPECT_EQ(manager.GetDevice(-1), nullptr);
  EXPECT_EQ(manager.GetDevice(rows), nullptr);
  int devices = 0;
  for (int i = 0; i < rows; ++i) {
    const auto row = manager.Table.LaidOut[static_cast<size_t>(i)].Row.lock();
    // Plus rows take up an index of their own but have no device, so they give null in the middle
    // of the range too.
    EXPECT_EQ(manager.GetDevice(i) != nullptr, !row->PlusRow);
    if (!row->PlusRow) ++devices;
  }
  EXPECT_EQ(devices, 4);
  EXPECT_EQ(manager.GetFirstDevice(), osc);
  EXPECT_EQ(manager.GetParent(osc), nullptr);
  EXPECT_EQ(manager.GetParent(eq), env);
  // Positions count the plus rows: [plus, osc, plus, sat, plus].
  EXPECT_EQ(manager.GetPosFromDeviceInParent(osc), 1);
  EXPECT_EQ(manager.GetPosFromDeviceInParent(sat), 3);
  // The equalizer is a child of the envelope, not of the oscillator, so the children include the
  // deeper levels, in tree order.
  EXPECT_EQ(manager.GetDeviceChildren(osc), (std::vector<ThumpkinDevice*>{env, eq}));
  // The saturator is selected, yet the envelope comes first below: the pinned devices follow the
  // tree, not the selection.
  manager.SelectDevice(sat, false);
  env->IsPinned = true;
  sat->IsPinned = true;
  EXPECT_EQ(manager.GetPinnedDevices(), (std::vector<ThumpkinDevice*>{env, sat}));
}

TEST_F(DeviceEditTest, ResettingTheOscillogramAdjustersForgetsTheViews) {
  ThumpkinDevice* a = Add(Type::EQ);
  ThumpkinDevice* b = Add(Type::Tool);
  // Only a stores views, one for each of the two devices, while the reset below has to reach both
  // devices.
  a->views.Capture();
  ASSERT_EQ(a->views.list.size(), 2u);
  manager.ResetAllDeviceDrawAdjusters();
  for (ThumpkinDevice* device : {a, b}) {
    EXPECT_TRUE(device->views.list.empty());
    EXPECT_FALSE(device->oscillogramAdjuster.IsOn);
    EXPECT_FALSE(device->oscillogramAdjuster.ModeA);
    EXPECT_EQ(device->oscillogramAdjuster.OnWeight, 0.7f);
    // The round marker is the look without the lock, which fits a device that has no stored views
    // left.
    EXPECT_TRUE(VELMOR::test::FrameOf(*device).oscillogramControl.RoundMarker);
  }
}

}  // namespace
