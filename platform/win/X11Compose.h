// Dead keys and compose sequences for text typed on an X11 display: the
// keysyms of key presses run through the locale's compose table (xkbcommon's
// compose tables, the ones X11 programs use), so that a dead acute followed
// by "e" types "é" and Multi_key sequences type what the table says.
// Thread: any caller holding the screen table's lock, as for X11Connection.
// Owns its table and state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct xkb_compose_table;
struct xkb_compose_state;

namespace standin::win {

class X11Compose {
 public:
  // The table of `locale`; a locale that has none (unset, "C", "POSIX" or
  // unknown) gets the table of en_US.UTF-8. Null when no table can be read
  // (the system's compose files are not installed).
  static std::unique_ptr<X11Compose> ForLocale(const std::string& locale);
  // The locale of the process's environment: LC_ALL, LC_CTYPE, LANG.
  static std::string EnvironmentLocale();
  ~X11Compose();
  X11Compose(const X11Compose&) = delete;
  X11Compose& operator=(const X11Compose&) = delete;

  enum class Step : uint8_t {
    PassThrough,  // not part of a sequence: the key types what it types
    Composing,    // a sequence goes on: the key types nothing yet
    Composed,     // a sequence ended: `text` is what it types
    Cancelled,    // a sequence broke off: the key types nothing
  };
  struct Result {
    Step step = Step::PassThrough;
    std::u32string text;
  };
  // One key press's keysym. Modifier keys leave a running sequence alone.
  Result Feed(uint32_t keysym);
  // Forgets a sequence under way (the keyboard went elsewhere).
  void Reset();
  bool Composing() const;

 private:
  X11Compose() = default;
  xkb_compose_table* mTable = nullptr;
  xkb_compose_state* mState = nullptr;
};

}  // namespace standin::win
