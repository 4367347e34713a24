// Compose sequences through xkbcommon's compose tables (see X11Compose.h).
// Thread: any caller holding the screen table's lock (see X11Compose.h).
#include "platform/win/X11Compose.h"

#include <cstdlib>

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/common/StandIn.h"

namespace standin::win {
namespace {

// Code points of a UTF-8 text (the compose table's result); invalid bytes
// end the text.
std::u32string CodePoints(const char* utf8) {
  std::u32string out;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    uint32_t cp = 0;
    int extra = 0;
    // The lead byte gives the payload bits and the number of continuation bytes. For C3 A9, cp
    // starts as 3 with extra = 1, and the loop below makes (3 << 6) | 0x29 = 0xE9, "é".
    if (*p < 0x80) cp = *p;
    else if ((*p & 0xE0) == 0xC0) cp = *p & 0x1F, extra = 1;
    else if ((*p & 0xF0) == 0xE0) cp = *p & 0x0F, extra = 2;
    else if ((*p & 0xF8) == 0xF0) cp = *p & 0x07, extra = 3;
    else break;
    ++p;
    for (int k = 0; k < extra; ++k, ++p) {
      // The terminating zero fails this test too, so a sequence cut short never reads past the
      // end; code points already decoded are kept.
      if ((*p & 0xC0) != 0x80) return out;
      cp = (cp << 6) | (*p & 0x3F);
    }
    out += char32_t(cp);
  }
  return out;
}

bool PlainLocale(const std::string& locale) {
  return locale.empty() || locale == "C" || locale == "POSIX";
}

}  // namespace

std::string X11Compose::EnvironmentLocale() {
  // The order is the precedence: LC_ALL overrides LC_CTYPE, which overrides LANG. A variable set
  // to an empty text counts as unset.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (const char* value = std::getenv(name); value && *value) return value;
  return {};
}

std::unique_ptr<X11Compose> X11Compose::ForLocale(const std::string& locale) {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!context) return nullptr;
  xkb_compose_table* table = nullptr;
  if (!PlainLocale(locale))
    table = xkb_compose_table_new_from_locale(context, locale.c_str(), XKB_COMPOSE_COMPILE_NO_FLAGS);
  if (!table) table = xkb_compose_table_new_from_locale(context, "en_US.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS);
  // The table holds its own reference to the context, so ours can go on success and on failure
  // alike.
  xkb_context_unref(context);
  if (!table) {
    standin::CallLog::Record("x11", "no compose table");
    return nullptr;
  }
  std::unique_ptr<X11Compose> compose(new X11Compose());
  // From here the object owns the table: if making the state fails, the early return frees it
  // through the destructor.
  compose->mTable = table;
  compose->mState = xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS);
  if (!compose->mState) return nullptr;
  return compose;
}

X11Compose::~X11Compose() {
  if (mState) xkb_compose_state_unref(mState);
  if (mTable) xkb_compose_table_unref(mTable);
}

X11Compose::Result X11Compose::Feed(uint32_t keysym) {
  Result result;
  if (xkb_compose_state_feed(mState, keysym) == XKB_COMPOSE_FEED_IGNORED) {
    // Modifiers: a running sequence waits for the next real key.
    result.step = Composing() ? Step::Composing : Step::PassThrough;
    return result;
  }
  switch (xkb_compose_state_get_status(mState)) {
    case XKB_COMPOSE_COMPOSING: result.step = Step::Composing; break;
    case XKB_COMPOSE_CANCELLED:
      // The breaking keysym is swallowed along with the sequence; the reset lets the next key
      // start afresh.
      result.step = Step::Cancelled;
      xkb_compose_state_reset(mState);
      break;
    case XKB_COMPOSE_COMPOSED: {
      result.step = Step::Composed;
      char utf8[64] = {};
      // The return value is the full length, even when the text was cut to the 63 bytes that fit;
      // a character split by the cut is dropped by CodePoints.
      if (xkb_compose_state_get_utf8(mState, utf8, sizeof utf8) > 0) {
        result.text = CodePoints(utf8);
      } else {
        // A table entry may name only a keysym. One without a code point gives 0, so the step is
        // Composed with empty text.
        const uint32_t cp = xkb_keysym_to_utf32(xkb_compose_state_get_one_sym(mState));
        if (cp) result.text = std::u32string(1, char32_t(cp));
      }
      // The text and keysym must be read before this, because the reset discards the result.
      xkb_compose_state_reset(mState);
      break;
    }
    case XKB_COMPOSE_NOTHING: result.step = Step::PassThrough; break;
  }
  return result;
}

void X11Compose::Reset() { xkb_compose_state_reset(mState); }

bool X11Compose::Composing() const { return xkb_compose_state_get_status(mState) == XKB_COMPOSE_COMPOSING; }

}  // namespace standin::win
