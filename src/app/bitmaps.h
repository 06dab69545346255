// The calendar's built-in monochrome bitmaps, in the X bitmap layout, in
// the order they are registered with Tk.
#ifndef VOST_APP_BITMAPS_H_
#define VOST_APP_BITMAPS_H_

namespace vost {

struct BuiltinBitmap {
  const char* name;
  int width;
  int height;
  const unsigned char* bits;
};

extern const BuiltinBitmap kBuiltinBitmaps[];
extern const int kBuiltinBitmapCount;

}  // namespace vost

#endif  // VOST_APP_BITMAPS_H_
