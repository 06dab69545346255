#include "app/bitmaps.h"

namespace vost {

namespace {

// Pictures still to be drawn: blank bitmaps of the right sizes.
const unsigned char blank16[32] = {0};
const unsigned char blank_icon[8 * 54] = {0};

}  // namespace

const BuiltinBitmap kBuiltinBitmaps[] = {
    {"left_arrow", 16, 16, blank16},   {"right_arrow", 16, 16, blank16},
    {"todo_box", 16, 16, blank16},     {"done_box", 16, 16, blank16},
    {"single_left", 16, 16, blank16},  {"double_left", 16, 16, blank16},
    {"single_right", 16, 16, blank16}, {"double_right", 16, 16, blank16},
    {"vost_icon", 64, 54, blank_icon},
};

const int kBuiltinBitmapCount =
    static_cast<int>(sizeof kBuiltinBitmaps / sizeof kBuiltinBitmaps[0]);

}  // namespace vost
