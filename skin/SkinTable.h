// The skin colour keys and the default theme, as one table: one row per key
// in registration order, each with the gradient the default theme gives it
// (one to three stops and an angle) and its links (none, one or two; by
// default one neutral link into the key's own output). The registration and
// the default theme both walk it. SkinColors holds the colour members the
// keys are bound to: 364 for 365 keys, because "Presets.Panel.Var.TE.Text"
// and "Presets.Variable.TE.Text" share one; widgets link their colours to
// them through it, and it counts the links each key was given, so that the
// keys nothing on screen reads can be told.
// Thread: any for the table (constant data); ui for SkinColors. SkinColors
// owns its members; the table owns nothing.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "foundation/VelmorColor.h"

namespace VELMOR {

struct SkinStop {
  const char* Color = nullptr;  // "#aarrggbb"; null: no stop
  float Offset = 0.f;
};

// The output a link feeds: a key, or kOwnKey for the row's own key.
inline constexpr const char* kOwnKey = "";

struct SkinLink {
  const char* Output = nullptr;  // null: no link
  float Saturation = 0.f;        // percent
  float Brightness = 0.f;        // percent
};

struct SkinEntry {
  const char* Key;
  SkinStop Stops[3];
  float Angle = 45.f;
  SkinLink Links[2] = {{kOwnKey}};

  int StopCount() const;
  int LinkCount() const;
  // The output of link i: the row's own key for kOwnKey.
  const char* LinkOutput(int i) const;
};

inline constexpr int kSkinKeyCount = 365;
inline constexpr int kSkinMemberCount = 364;

// Every skin colour key with its default look, in registration order.
std::span<const SkinEntry, kSkinKeyCount> SkinTable();

// The main object's colour members, one per key (two keys share one).
class SkinColors {
 public:
  // The member of the key at this position of the table.
  static int MemberOf(int position);
  // The key's position in the table (exact comparison), or -1.
  static int PositionOf(std::string_view key);
  // The member bound to the key, or null.
  VelmorColor* Find(std::string_view key);
  VelmorColor& At(int position) { return Members[static_cast<size_t>(MemberOf(position))]; }

  // The key's member for a colour to link to, counted as one link; null
  // for a key that is not in the table.
  VelmorColor* LinkTarget(std::string_view key);
  // Links `color` to the key's member, so that it follows every evaluation
  // of the theme, and counts the link; false, and `color` left as it is,
  // for a key that is not in the table.
  bool Link(VelmorColor& color, std::string_view key);
  // The links given to the key at this position so far (a link that is
  // gone with its colour still counts).
  int LinksOf(int position) const { return mLinks[static_cast<size_t>(position)]; }

  std::array<VelmorColor, kSkinMemberCount> Members;

 private:
  std::array<int, kSkinKeyCount> mLinks{};
};

}  // namespace VELMOR
