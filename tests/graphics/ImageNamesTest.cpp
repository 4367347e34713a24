// Tests of image names per screen scale.
#include <gtest/gtest.h>

#include "graphics/ImageNames.h"

namespace ikit::igfx {
namespace {

// The wanted scale comes first and the others follow from high to low, so target 2 gives 2, 3, 1.
// Target 0 gives an empty order.
TEST(ImageNames, ScaleOrderPerTarget) {
  struct Case {
    int target;
    std::vector<int> order;
  } cases[] = {{1, {1, 3, 2}}, {2, {2, 3, 1}}, {3, {3, 2, 1}}, {4, {4, 3, 2, 1}}, {0, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(ImageScaleOrder(c.target), c.order);
  }
}

// The scale mark goes before the extension, and a dot in a directory name does not start one, with
// either kind of slash. Scale 1 leaves the name unchanged.
TEST(ImageNames, NamesPerScale) {
  struct Case {
    const char* name;
    int scale;
    const char* expected;
  } cases[] = {
      {"knob.png", 1, "knob.png"},
      {"knob.png", 2, "knob@2x.png"},
      {"img/knob.png", 3, "img/knob@3x.png"},
      {"img.old/knob", 2, "img.old/knob@2x"},
      {"img.old\\knob", 2, "img.old\\knob@2x"},
      {"knob", 2, "knob@2x"},
      {"a.b.jpeg", 2, "a.b@2x.jpeg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ImageNameForScale(c.name, c.scale), c.expected);
  }
  EXPECT_EQ(TextAfterLastDot("knob.PNG"), "PNG");
  // TextAfterLastDot pays no attention to slashes, so a dot in a directory counts here, unlike in
  // ImageNameForScale.
  EXPECT_EQ(TextAfterLastDot("img.old/knob"), "old/knob");
  EXPECT_EQ(TextAfterLastDot("knob"), "");
}

}  // namespace
}  // namespace ikit::igfx
