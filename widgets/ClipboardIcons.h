// Image keys of the copy and paste icons that every copy/paste button and
// menu entry draws (device frames, the add-device menu, the wave-table editor).
// Thread: any. Owns nothing.
#pragma once

namespace VELMOR {

inline constexpr const char* kCopyImage = "../../../../VelmorClasses/img/b_copy.svg";
inline constexpr const char* kPasteImage = "../../../../VelmorClasses/img/b_paste.svg";

}  // namespace VELMOR
