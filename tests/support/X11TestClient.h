// The host's side of the X11 tests: a connection of its own to the private
// display that makes a plain top-level window standing for a host's window,
// looks at the windows inside it, reads their pixels back from the server,
// and sends pointer and key input through the server (XTest), as a user would.
// Thread: ui (the test thread). Owns its connection and the windows it made.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace testsupport {

struct X11Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

class X11TestClient {
 public:
  X11TestClient() {
    int screenNumber = 0;
    mConnection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(mConnection)) return;
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(mConnection));
    for (int i = 0; i < screenNumber && roots.rem; ++i) xcb_screen_next(&roots);
    mScreen = roots.data;
  }
  ~X11TestClient() { xcb_disconnect(mConnection); }
  X11TestClient(const X11TestClient&) = delete;
  X11TestClient& operator=(const X11TestClient&) = delete;

  bool Connected() const { return mScreen != nullptr && !xcb_connection_has_error(mConnection); }
  xcb_connection_t* Raw() const { return mConnection; }
  xcb_window_t Root() const { return mScreen->root; }

  // A mapped top-level window at (x, y) on the screen.
  xcb_window_t MakeWindow(int width, int height, int x = 20, int y = 30) {
    const xcb_window_t window = xcb_generate_id(mConnection);
    const uint32_t values[] = {mScreen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(mConnection, XCB_COPY_FROM_PARENT, window, mScreen->root, int16_t(x), int16_t(y),
                      uint16_t(width), uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, mScreen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(mConnection, window);
    Sync();
    return window;
  }

  void Destroy(xcb_window_t window) {
    xcb_destroy_window(mConnection, window);
    Sync();
  }

  void Resize(xcb_window_t window, int width, int height) {
    const uint32_t values[] = {uint32_t(width), uint32_t(height)};
    xcb_configure_window(mConnection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    Sync();
  }

  std::vector<xcb_window_t> Children(xcb_window_t window) {
    std::vector<xcb_window_t> out;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(mConnection, xcb_query_tree(mConnection, window), nullptr);
    if (!tree) return out;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    out.assign(children, children + xcb_query_tree_children_length(tree));
    std::free(tree);
    return out;
  }

  X11Geometry Geometry(xcb_window_t window) {
    X11Geometry g;
    xcb_get_geometry_reply_t* r = xcb_get_geometry_reply(mConnection, xcb_get_geometry(mConnection, window), nullptr);
    if (!r) return g;
    g = {r->x, r->y, r->width, r->height};
    std::free(r);
    return g;
  }

  bool Viewable(xcb_window_t window) {
    xcb_get_window_attributes_reply_t* r =
        xcb_get_window_attributes_reply(mConnection, xcb_get_window_attributes(mConnection, window), nullptr);
    const bool viewable = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(r);
    return viewable;
  }

  // The window's pixels as the server shows them (0x00RRGGBB, rows top-down),
  // children included; empty on failure.
  std::vector<uint32_t> ReadPixels(xcb_window_t window, int width, int height) {
    std::vector<uint32_t> out;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        mConnection,
        xcb_get_image(mConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(width), uint16_t(height),
                      ~0u),
        nullptr);
    if (!image) return out;
    const size_t count = size_t(width) * size_t(height);
    if (size_t(xcb_get_image_data_length(image)) >= count * 4) {
      out.resize(count);
      std::memcpy(out.data(), xcb_get_image_data(image), count * 4);
      for (uint32_t& p : out) p &= 0x00FFFFFFu;
    }
    std::free(image);
    return out;
  }

  // Sets the root window's resource database (e.g. "Xft.dpi:\t144\n").
  void SetResources(const std::string& text) {
    xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, mScreen->root, XCB_ATOM_RESOURCE_MANAGER,
                        XCB_ATOM_STRING, 8, uint32_t(text.size()), text.data());
    Sync();
  }

  xcb_window_t InputFocus() {
    xcb_get_input_focus_reply_t* r =
        xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr);
    const xcb_window_t focus = r ? r->focus : xcb_window_t(XCB_WINDOW_NONE);
    std::free(r);
    return focus;
  }

  // XTest input, in the window's pixels.
  void MovePointer(xcb_window_t window, int x, int y) {
    xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(
        mConnection, xcb_translate_coordinates(mConnection, window, mScreen->root, int16_t(x), int16_t(y)), nullptr);
    if (!r) return;
    xcb_test_fake_input(mConnection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, mScreen->root, r->dst_x, r->dst_y, 0);
    std::free(r);
    Sync();
  }
  void Button(int button, bool down) {
    xcb_test_fake_input(mConnection, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, uint8_t(button),
                        XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    Sync();
  }
  void Click(int button = 1) {
    Button(button, true);
    Button(button, false);
  }
  // Presses and releases the key that types the keysym (false when no key does).
  bool TypeKeysym(uint32_t keysym) {
    const uint8_t keycode = KeycodeOf(keysym);
    if (!keycode) return false;
    xcb_test_fake_input(mConnection, XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    xcb_test_fake_input(mConnection, XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    Sync();
    return true;
  }

  // Types the keysym while the modifier key (a keysym such as Shift_L
  // 0xFFE1 or Control_L 0xFFE3) is held down.
  bool TypeWith(uint32_t modifier, uint32_t keysym) {
    const uint8_t mod = KeycodeOf(modifier);
    if (!mod) return false;
    xcb_test_fake_input(mConnection, XCB_KEY_PRESS, mod, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    const bool typed = TypeKeysym(keysym);
    xcb_test_fake_input(mConnection, XCB_KEY_RELEASE, mod, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    Sync();
    return typed;
  }

  // Gives the keysym a key of its own (the first key without symbols), as a
  // keyboard layout with that key would; false when no key is free. Call it
  // before the layer reads the keyboard map.
  bool AddKeysym(uint32_t keysym) {
    if (KeycodeOf(keysym)) return true;
    const xcb_setup_t* setup = xcb_get_setup(mConnection);
    const uint8_t first = setup->min_keycode;
    const uint8_t count = uint8_t(setup->max_keycode - first + 1);
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        mConnection, xcb_get_keyboard_mapping(mConnection, first, count), nullptr);
    if (!map) return false;
    const int per = map->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    int freeKey = -1;
    for (int k = 0; k < count && freeKey < 0; ++k) {
      bool empty = true;
      for (int l = 0; l < per; ++l) empty = empty && syms[k * per + l] == 0;
      if (empty) freeKey = k;
    }
    std::free(map);
    if (freeKey < 0) return false;
    std::vector<xcb_keysym_t> row(size_t(per), 0);
    row[0] = keysym;
    if (per > 1) row[1] = keysym;
    xcb_change_keyboard_mapping(mConnection, 1, uint8_t(first + freeKey), uint8_t(per), row.data());
    Sync();
    return KeycodeOf(keysym) != 0;
  }

  void Sync() { std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr)); }

  // The first key that types the keysym (0 when none does).
  uint8_t KeycodeOf(uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(mConnection);
    const uint8_t first = setup->min_keycode;
    const uint8_t count = uint8_t(setup->max_keycode - first + 1);
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        mConnection, xcb_get_keyboard_mapping(mConnection, first, count), nullptr);
    if (!map) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    uint8_t found = 0;
    for (int k = 0; k < count && !found; ++k)
      if (syms[k * map->keysyms_per_keycode] == keysym) found = uint8_t(first + k);
    std::free(map);
    return found;
  }

 private:
  xcb_connection_t* mConnection = nullptr;
  const xcb_screen_t* mScreen = nullptr;
};

}  // namespace testsupport
