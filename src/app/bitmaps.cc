// The calendar's built-in bitmaps: the arrows, check boxes and triangles of
// the windows' buttons, and the application icon, each in the X bitmap
// layout (rows top to bottom, least significant bit leftmost, set = ink);
// each also at twice the size, named with "_2x" after the name.
#include "app/bitmaps.h"

#include <array>
#include <cstddef>

namespace vost {

namespace {

// Each of the eight small pictures is 16 rows of two bytes, so a row starts at an even index. The
// explicit size of 32 matters: the array overload of Double below accepts exactly this length, so
// a picture of another size would need its own call with explicit dimensions.
constexpr unsigned char left_arrow_bits[32] = {
    0x00, 0x00, 0x80, 0x01, 0x40, 0x01, 0x20, 0x01, 0x10, 0x01, 0x08, 0x7f,
    0x04, 0x40, 0x02, 0x40, 0x02, 0x40, 0x04, 0x40, 0x08, 0x7f, 0x10, 0x01,
    0x20, 0x01, 0x40, 0x01, 0x80, 0x01, 0x00, 0x00};

constexpr unsigned char right_arrow_bits[32] = {
    0x00, 0x00, 0x80, 0x01, 0x80, 0x02, 0x80, 0x04, 0x80, 0x08, 0xfe, 0x10,
    0x02, 0x20, 0x02, 0x40, 0x02, 0x40, 0x02, 0x20, 0xfe, 0x10, 0x80, 0x08,
    0x80, 0x04, 0x80, 0x02, 0x80, 0x01, 0x00, 0x00};

constexpr unsigned char todo_box_bits[32] = {
    0x00, 0x00, 0xff, 0x7f, 0xff, 0x7f, 0x03, 0x60, 0x03, 0x60, 0x03, 0x60,
    0x03, 0x60, 0x03, 0x60, 0x03, 0x60, 0x03, 0x60, 0x03, 0x60, 0x03, 0x60,
    0x03, 0x60, 0x03, 0x60, 0xff, 0x7f, 0xff, 0x7f};

constexpr unsigned char done_box_bits[32] = {
    0x00, 0x00, 0xff, 0x8f, 0xff, 0x67, 0x03, 0x30, 0x03, 0x18, 0x03, 0x4c,
    0x33, 0x6e, 0x7b, 0x67, 0xff, 0x67, 0xfb, 0x63, 0xf3, 0x63, 0xe3, 0x61,
    0xc3, 0x61, 0x83, 0x60, 0xff, 0x7f, 0xff, 0x7f};

constexpr unsigned char single_left_bits[32] = {
    0x00, 0x00, 0x00, 0x0c, 0x00, 0x0e, 0x00, 0x0f, 0x80, 0x0f, 0xc0, 0x0f,
    0xe0, 0x0f, 0xf0, 0x0f, 0xf0, 0x0f, 0xe0, 0x0f, 0xc0, 0x0f, 0x80, 0x0f,
    0x00, 0x0f, 0x00, 0x0e, 0x00, 0x0c, 0x00, 0x00};

constexpr unsigned char double_left_bits[32] = {
    0x00, 0x00, 0x80, 0x61, 0xc0, 0x71, 0xe0, 0x79, 0xf0, 0x7d, 0xf8, 0x7f,
    0xfc, 0x7f, 0xfe, 0x7f, 0xfe, 0x7f, 0xfc, 0x7f, 0xf8, 0x7f, 0xf0, 0x7d,
    0xe0, 0x79, 0xc0, 0x71, 0x80, 0x61, 0x00, 0x00};

constexpr unsigned char single_right_bits[32] = {
    0x00, 0x00, 0x30, 0x00, 0x70, 0x00, 0xf0, 0x00, 0xf0, 0x01, 0xf0, 0x03,
    0xf0, 0x07, 0xf0, 0x0f, 0xf0, 0x0f, 0xf0, 0x07, 0xf0, 0x03, 0xf0, 0x01,
    0xf0, 0x00, 0x70, 0x00, 0x30, 0x00, 0x00, 0x00};

constexpr unsigned char double_right_bits[32] = {
    0x00, 0x00, 0x86, 0x01, 0x8e, 0x03, 0x9e, 0x07, 0xbe, 0x0f, 0xfe, 0x1f,
    0xfe, 0x3f, 0xfe, 0x7f, 0xfe, 0x7f, 0xfe, 0x3f, 0xfe, 0x1f, 0xbe, 0x0f,
    0x9e, 0x07, 0x8e, 0x03, 0x86, 0x01, 0x00, 0x00};

// The width has to stay a multiple of 8, because both packing and doubling step from row to row by
// width / 8 bytes, here 8. A remainder would be cut off by the division and rows would overlap.
constexpr int kIconWidth = 64;
// Sets the bound of the picture array below. More strings than this do not compile; with fewer,
// the missing rows would be null pointers, and reading through them ends the compile-time
// evaluation with an error.
constexpr int kIconHeight = 54;

// The application icon, one string per row, "#" for ink: a wall-calendar
// page with two binding rings over its header band, a large 1, a turned-down
// lower left corner and a stippled shadow to the right and below.
constexpr const char* kIconPicture[kIconHeight] = {
    "................###......................###....................",
    "...............#####....................#####...................",
    "..............##...##..................##...##..................",
    "..............##...##..................##...##..................",
    "..............##...##..................##...##..................",
    "..............##...##..................##...##..................",
    "..............##...##..................##...##..................",
    "...###########..###..##################..###..###########.......",
    "...###########..###..##################..###..###########.......",
    "...###########..###..##################..###..###########.......",
    "...###########..###..##################..###..###########.#.#...",
    "...###########..###..##################..###..###########..#....",
    "...############.....####################.....############.#.#...",
    "...######################################################..#....",
    "...######################################################.#.#...",
    "...##..................................................##..#....",
    "...##..................................................##.#.#...",
    "...##..................................................##..#....",
    "...##......................######......................##.#.#...",
    "...##.....................#######......................##..#....",
    "...##....................########......................##.#.#...",
    "...##...................#########......................##..#....",
    "...##..................##########......................##.#.#...",
    "...##.................###########......................##..#....",
    "...##................############......................##.#.#...",
    "...##...............#############......................##..#....",
    "...##...............#############......................##.#.#...",
    "...##......................######......................##..#....",
    "...##......................######......................##.#.#...",
    "...##......................######......................##..#....",
    "...##......................######......................##.#.#...",
    "...##......................######......................##..#....",
    "...##......................######......................##.#.#...",
    "...##......................######......................##..#....",
    "...##......................######......................##.#.#...",
    "...##......................######......................##..#....",
    "...##......................######......................##.#.#...",
    "...##......................######......................##..#....",
    "...##......................######......................##.#.#...",
    "...##########..............######......................##..#....",
    "....##......#..............######......................##.#.#...",
    ".....##.....#..............######......................##..#....",
    "......##....#.........################.................##.#.#...",
    ".......##...#.........################.................##..#....",
    "........##..#.........################.................##.#.#...",
    ".........##.#..........................................##..#....",
    "..........###..........................................##.#.#...",
    "...........##############################################..#....",
    "............#############################################.#.#...",
    "...........................................................#....",
    "................#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#...",
    "...............#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#....",
    "................#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#...",
    "................................................................",
};

// Packs a picture of "#" and "." rows into X bitmap bytes. Evaluated at
// compile time; a row of the wrong length stops the build.
constexpr std::array<unsigned char, kIconHeight * kIconWidth / 8> PackPicture(
    const char* const (&rows)[kIconHeight]) {
  // Starts as all blank pixels, since the loop only ever sets bits, and "." leaves its bit as it
  // is.
  std::array<unsigned char, kIconHeight * kIconWidth / 8> bits{};
  for (int y = 0; y < kIconHeight; y++) {
    // Declared outside the column loop so that the length check after the loop can still see where
    // the row ended.
    int x = 0;
    // Runs to the terminator rather than to the icon width, so that a row with extra characters is
    // noticed instead of silently cropped.
    for (; rows[y][x] != '\0'; x++) {
      // Has to come before the write: column 64 of row y would land in the first byte of row y +
      // 1. A throw that is reached cannot be part of a constant expression, which is how a bad
      // picture becomes a build error.
      if (x >= kIconWidth) throw "icon row too long";
      if (rows[y][x] == '#') {
        // The byte is the row's start plus x / 8, the bit within it x % 8. In row 7 the first ink
        // is in column 3, giving byte 7 * 8 + 0 = 56 and mask 1 << 3 = 8. Or-ing keeps the pixels
        // already set: columns 3 to 7 together fill that byte to 0xf8, and column 8 moves on to
        // byte 57.
        bits[y * (kIconWidth / 8) + x / 8] |=
            static_cast<unsigned char>(1u << (x % 8));
      } else if (rows[y][x] != '.') {
        // Any stray character, such as a space, is refused rather than taken for a blank pixel.
        throw "icon rows hold only '#' and '.'";
      }
    }
    // The loop ended at the terminator with at most 64 columns read, so any difference here means
    // missing columns.
    if (x != kIconWidth) throw "icon row too short";
  }
  return bits;
}

// Being constexpr forces the packing to run during compilation, so the throws above can never
// happen in the running program. The array also has static storage, which lets the table below
// keep a pointer to it.
constexpr std::array<unsigned char, kIconHeight * kIconWidth / 8> kIconBits =
    PackPicture(kIconPicture);
// 54 rows of 8 bytes make 432. The number is written out, so it must be changed along with the
// icon's dimensions.
static_assert(kIconBits.size() == 432, "the icon takes 8 bytes per row");

// A bitmap of width W (a multiple of 8) and height H at twice the size,
// each pixel a square of four, for screens of about 200 dpi, where the
// windows draw everything else twice as large too.
template <int W, int H>
constexpr std::array<unsigned char, 2 * W / 8 * 2 * H> Double(const unsigned char* bits) {
  static_assert(W % 8 == 0, "rows of whole bytes");
  // The size is worked out from left to right: 2 * W / 8 bytes per doubled row, times 2 * H rows.
  // For 16 by 16 that is 4 * 32 = 128 bytes. All bits start clear, so only ink needs copying.
  std::array<unsigned char, 2 * W / 8 * 2 * H> out{};
  for (int y = 0; y < H; y++) {
    for (int x = 0; x < W; x++) {
      // The shift binds tighter than the "&", so this brings the pixel's bit down to position 0
      // and tests it alone.
      if ((bits[y * (W / 8) + x / 8] >> (x % 8) & 1u) == 0) continue;
      const int wide_x = 2 * x;  // [0, 2W - 2], even: both pixels in one byte
      for (int dy = 0; dy < 2; dy++) {
        // For W = 16, the pixel at x = 5, y = 3 gives wide_x = 10 and output rows 6 and 7. With 4
        // bytes per row these are bytes 6 * 4 + 1 = 25 and 7 * 4 + 1 = 29, each or-ed with 3 << 2
        // = 12, which sets columns 10 and 11.
        unsigned char& byte = out[(2 * y + dy) * (2 * W / 8) + wide_x / 8];
        // The shift is 0, 2, 4 or 6, so the pair of bits reaches at most 3 << 6 = 192 and never
        // spills out of the byte.
        byte = static_cast<unsigned char>(byte | (3u << (wide_x % 8)));
      }
    }
  }
  return out;
}

using Doubled = std::array<unsigned char, 32 * 32 / 8>;
// Spares the small pictures from spelling out their dimensions. The explicit template arguments
// select the template above, so this does not call itself. It takes any 32 bytes to be 16 by 16; a
// picture of another shape with the same byte count would come out scrambled.
constexpr Doubled Double(const unsigned char (&bits)[32]) { return Double<16, 16>(bits); }

// The doubled pictures are derived at compile time, so an edit to a small picture carries over to
// its large one without further work.
constexpr Doubled left_arrow_2x = Double(left_arrow_bits);
constexpr Doubled right_arrow_2x = Double(right_arrow_bits);
constexpr Doubled todo_box_2x = Double(todo_box_bits);
constexpr Doubled done_box_2x = Double(done_box_bits);
constexpr Doubled single_left_2x = Double(single_left_bits);
constexpr Doubled double_left_2x = Double(double_left_bits);
constexpr Doubled single_right_2x = Double(single_right_bits);
constexpr Doubled double_right_2x = Double(double_right_bits);
// The icon calls the template directly, as its 432 bytes do not fit the 32-byte overload. The
// result is 128 by 108 pixels, 16 * 108 = 1728 bytes.
constexpr auto kIconBits2x = Double<kIconWidth, kIconHeight>(kIconBits.data());

}  // namespace

// An entry carries no byte count, so its width and height must agree with the array it points to:
// width / 8 * height bytes. The pointers refer to arrays with static storage and stay valid for
// the whole run.
const BuiltinBitmap kBuiltinBitmaps[] = {
    {"left_arrow", 16, 16, left_arrow_bits},
    {"right_arrow", 16, 16, right_arrow_bits},
    {"todo_box", 16, 16, todo_box_bits},
    {"done_box", 16, 16, done_box_bits},
    {"single_left", 16, 16, single_left_bits},
    {"double_left", 16, 16, double_left_bits},
    {"single_right", 16, 16, single_right_bits},
    {"double_right", 16, 16, double_right_bits},
    {"vost_icon", kIconWidth, kIconHeight, kIconBits.data()},
    {"left_arrow_2x", 32, 32, left_arrow_2x.data()},
    {"right_arrow_2x", 32, 32, right_arrow_2x.data()},
    {"todo_box_2x", 32, 32, todo_box_2x.data()},
    {"done_box_2x", 32, 32, done_box_2x.data()},
    {"single_left_2x", 32, 32, single_left_2x.data()},
    {"double_left_2x", 32, 32, double_left_2x.data()},
    {"single_right_2x", 32, 32, single_right_2x.data()},
    {"double_right_2x", 32, 32, double_right_2x.data()},
    {"vost_icon_2x", 2 * kIconWidth, 2 * kIconHeight, kIconBits2x.data()},
};

// Computed here because the header declares the table without a bound, so other files cannot apply
// sizeof to it. A new entry is counted automatically; at present there are 18.
const int kBuiltinBitmapCount =
    static_cast<int>(sizeof kBuiltinBitmaps / sizeof kBuiltinBitmaps[0]);

}  // namespace vost
