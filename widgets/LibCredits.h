// VELMOR::LibCredits: the small panel that credits what the plug-in is built
// on. A variable table whose rows are Credit planes. Collapsed, it is one
// strip of the logos side by side and an expander row "[...]"; a press on
// any row expands it into a list with one line per library (logo, name,
// link, licence); a press on a line then opens that library's web page, and
// the pointer leaving the table collapses it again.
//
// Links are opened only when they are web addresses (http or https), through
// the window layer, which hands them to the system without a shell.
// Thread: ui. Owns the table and (through its rows) the credits; the hub and
// the logos (the image manager's) are observed.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "planes/ImageManager.h"
#include "planes/Plane.h"
#include "planes/PlaneStyle.h"
#include "planes/VarTable.h"

namespace VELMOR {

class Hub;

class LibCredits {
 public:
  // The maker's web address, the default link of a credit.
  static constexpr const char* kMakerLink = "https://velmor.example";

  class Credit : public Plane {
   public:
    Credit() = default;
    // Its callbacks point at it: a credit stays where it was built.
    Credit(const Credit&) = delete;
    Credit& operator=(const Credit&) = delete;

    void RemoteFunctions();
    // A row: the logo (or the name) while collapsed; a rounded line with
    // logo, name, link and licence while expanded, the link coloured while
    // the pointer is over the line.
    void Draw(ikit::igfx::IGfx& g, const IRECT& r);

    // One text of an expanded line: its column, the text as drawn and its
    // size.
    struct Cell {
      IRECT Column;
      std::string Text;
      float Size = 0.f;
    };
    // The name, the link (as ShownLink gives it) and the licence of the
    // expanded line r in their columns, each at the line's text size (the
    // cap size at 0.8) or, where that is too wide for the column, smaller
    // down to kSmallestText of it; a text still too wide is cut with "...".
    std::array<Cell, 3> ExpandedCells(ikit::igfx::IGfx& g, const IRECT& r) const;
    // The share of the line's text size below which a text is cut instead.
    static constexpr float kSmallestText = 0.7f;
    // A web address as the line shows it: without its scheme, a leading
    // "www." and a closing "/" (a press still opens the whole address).
    static std::string ShownLink(const std::string& link);

    // The hub is the plane's own (Plane::Hub).
    std::string LibName = "LibName";
    std::string Link = kMakerLink;
    std::string License = "License";
    ImageManager::Image* Logo = nullptr;
    bool ShowCollapsed = true;
    bool ShowExpanded = true;
    VarTable* Table = nullptr;
    LibCredits* Panel = nullptr;

   private:
    void OnPress();
  };

  // One credit as the panel shows it; `logo` names a bitmap resource or is null.
  struct Library {
    const char* Name;
    const char* Link;
    const char* License;
    const char* Logo;
    bool ShowCollapsed;
    bool ShowExpanded;
  };
  // What the bundle is built on, in display order: the plug-in format and
  // the framework with their pictures, the libraries the bundle links and
  // the two embedded fonts with their licences, and the expander row.
  static const std::vector<Library>& BundleLibraries();

  LibCredits() = default;
  LibCredits(const LibCredits&) = delete;
  LibCredits& operator=(const LibCredits&) = delete;

  // Builds the table under the parent (the other arguments are not used).
  void Construct(VELMOR::Hub* hub, const std::string& name, int paramIdx = -1, const IRECT* rect = nullptr,
                 const PlaneStyle* style = nullptr, LayoutManager::LayoutRect* parent = nullptr);
  // Appends one row.
  Credit* AddCredit(const std::string& libName, const std::string& link, const std::string& license,
                    ImageManager::Image* logo, bool showCollapsed, bool showExpanded);
  // AddCredit for every entry of BundleLibraries(), logos from the hub's
  // image manager.
  void AddBundleCredits();
  void SetCollapsed(bool collapsed);
  void UpdateLayout();

  VELMOR::Hub* Hub = nullptr;
  VarTable Table;
  bool Collapsed = false;
  std::function<void(bool)> OnCollapsedChanged = [](bool) {};
  PlaneStyle CollapsedStyle;
  PlaneStyle ExpandedStyle;

 private:
  friend class Credit;
  float SizeUnit() const;

  // A press on a collapsed strip expands it once the table has finished
  // handing the press to its rows (expanding lays the rows out anew).
  bool mExpandPending = false;
  // Set while a row draws: a layout run from there asks for no redraw, so
  // that drawing does not make the panel dirty again every frame.
  bool mDrawingRow = false;
};

}  // namespace VELMOR
