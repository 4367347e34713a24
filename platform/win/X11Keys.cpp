// Keysym to virtual-key table of the X11 display.
// Thread: any.
#include "platform/win/X11Keys.h"

#include "platform/win/WinUser.h"

namespace standin::win {
namespace {

// Turns an X keysym into a Win32 virtual-key code without keeping any state. Contiguous runs
// (letters, digits, keypad digits, function keys) are computed by offset, while the rest is found
// by scanning two constant tables. Several keysyms may map to one code, so left and right Shift
// both give VK_SHIFT and the way back is ambiguous.
struct KeysymKey {
  uint32_t keysym;
  int virtualKey;
};

// Keysym values of the X protocol's keysym table (function, cursor, keypad
// and modifier keys).
constexpr KeysymKey kFunctionKeys[] = {
    {0xFF08, VK_BACK},      {0xFF09, VK_TAB},       {0xFE20, VK_TAB},       {0xFF0D, VK_RETURN},
    {0xFF8D, VK_RETURN},    {0xFF13, VK_PAUSE},     {0xFF14, VK_SCROLL},    {0xFF1B, VK_ESCAPE},
    {0xFFFF, VK_DELETE},    {0xFF9F, VK_DELETE},    {0xFF50, VK_HOME},      {0xFF95, VK_HOME},
    {0xFF51, VK_LEFT},      {0xFF96, VK_LEFT},      {0xFF52, VK_UP},        {0xFF97, VK_UP},
    {0xFF53, VK_RIGHT},     {0xFF98, VK_RIGHT},     {0xFF54, VK_DOWN},      {0xFF99, VK_DOWN},
    {0xFF55, VK_PRIOR},     {0xFF9A, VK_PRIOR},     {0xFF56, VK_NEXT},      {0xFF9B, VK_NEXT},
    {0xFF57, VK_END},       {0xFF9C, VK_END},       {0xFF9D, VK_CLEAR},     {0xFF63, VK_INSERT},
    {0xFF9E, VK_INSERT},    {0xFF61, VK_SNAPSHOT},  {0xFF67, VK_APPS},      {0xFF6A, VK_HELP},
    {0xFF7F, VK_NUMLOCK},   {0xFFAA, VK_MULTIPLY},  {0xFFAB, VK_ADD},       {0xFFAC, VK_SEPARATOR},
    {0xFFAD, VK_SUBTRACT},  {0xFFAE, VK_DECIMAL},   {0xFFAF, VK_DIVIDE},    {0xFF80, VK_SPACE},
    {0xFFE1, VK_SHIFT},     {0xFFE2, VK_SHIFT},     {0xFFE3, VK_CONTROL},   {0xFFE4, VK_CONTROL},
    {0xFFE5, VK_CAPITAL},   {0xFFE7, VK_MENU},      {0xFFE8, VK_MENU},      {0xFFE9, VK_MENU},
    {0xFFEA, VK_MENU},      {0xFE03, VK_MENU},      {0xFFEB, VK_LWIN},      {0xFFEC, VK_RWIN},
};

// US positions of the punctuation keys.
constexpr KeysymKey kPunctuation[] = {
    {';', VK_OEM_1},      {'=', VK_OEM_PLUS}, {',', VK_OEM_COMMA}, {'-', VK_OEM_MINUS}, {'.', VK_OEM_PERIOD},
    {'/', VK_OEM_2},      {'`', VK_OEM_3},    {'[', VK_OEM_4},     {'\\', VK_OEM_5},    {']', VK_OEM_6},
    {'\'', VK_OEM_7},
};

// Both ends are inclusive, and the offset arithmetic below relies on the keysyms being
// consecutive.
constexpr uint32_t kKeypad0 = 0xFFB0, kKeypad9 = 0xFFB9;
constexpr uint32_t kF1 = 0xFFBE, kF24 = 0xFFD5;

}  // namespace

// Letters fold to upper case because virtual keys have no case: 'q' (0x71) gives 0x51, the same as
// 'Q'.
int VirtualKeyOfKeysym(uint32_t keysym) {
  if (keysym >= 'a' && keysym <= 'z') return int(keysym - 'a' + 'A');
  if ((keysym >= 'A' && keysym <= 'Z') || (keysym >= '0' && keysym <= '9')) return int(keysym);
  if (keysym == ' ') return VK_SPACE;
  if (keysym >= kKeypad0 && keysym <= kKeypad9) return VK_NUMPAD0 + int(keysym - kKeypad0);
  // F1 to F24 run in step on both sides: 0xFFC0 is 2 past kF1 and gives VK_F1 + 2, which is VK_F3.
  if (keysym >= kF1 && keysym <= kF24) return VK_F1 + int(keysym - kF1);
  // Only unshifted symbols are listed: ';' gives VK_OEM_1, but ':' matches nothing and ends as 0.
  for (const KeysymKey& k : kPunctuation)
    if (k.keysym == keysym) return k.virtualKey;
  for (const KeysymKey& k : kFunctionKeys)
    if (k.keysym == keysym) return k.virtualKey;
  return 0;
}

}  // namespace standin::win
