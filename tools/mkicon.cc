// Draws the program's icon for the desktop from the built-in icon bitmap:
// a PNG image of a given square size, or a scalable SVG image. Ink is drawn
// dark, the inside of the calendar page white, and the rest is left
// transparent. Used by the build for the hicolor icon theme.
//   mkicon png SIZE OUTPUT
//   mkicon svg OUTPUT
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/bitmaps.h"

namespace {

constexpr int kCanvas = 64;  // the icon is centred on a square canvas

enum Pixel : uint8_t { kClear, kPaper, kInk };

struct Rgba {
  double r, g, b, a;
};

const Rgba kColors[] = {
    {0, 0, 0, 0},                              // clear
    {1, 1, 1, 1},                              // paper
    {0x1f / 255.0, 0x3a / 255.0, 0x5f / 255.0, 1},  // ink
};

/*
 * Canvas --
 *   The icon bitmap on a kCanvas square: ink where the bitmap has ink,
 *   clear where the background reaches from the edge without crossing ink,
 *   paper for the enclosed rest.
 */
std::vector<Pixel> Canvas() {
  const vost::BuiltinBitmap* icon = nullptr;
  for (int i = 0; i < vost::kBuiltinBitmapCount; i++)
    if (std::strcmp(vost::kBuiltinBitmaps[i].name, "vost_icon") == 0)
      icon = &vost::kBuiltinBitmaps[i];
  if (icon == nullptr || icon->width > kCanvas || icon->height > kCanvas) {
    std::fprintf(stderr, "mkicon: no icon bitmap of at most %d pixels\n", kCanvas);
    std::exit(1);
  }
  std::vector<Pixel> px(kCanvas * kCanvas, kPaper);
  const int x0 = (kCanvas - icon->width) / 2;
  const int y0 = (kCanvas - icon->height) / 2;
  const int stride = (icon->width + 7) / 8;
  for (int y = 0; y < icon->height; y++)
    for (int x = 0; x < icon->width; x++)
      if (icon->bits[y * stride + x / 8] & (1u << (x % 8)))
        px[(y0 + y) * kCanvas + x0 + x] = kInk;

  // Flood the background in from the edges (4-connected).
  std::vector<int> stack;
  auto push = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= kCanvas || y >= kCanvas) return;
    Pixel& p = px[y * kCanvas + x];
    if (p != kPaper) return;
    p = kClear;
    stack.push_back(y * kCanvas + x);
  };
  for (int i = 0; i < kCanvas; i++) {
    push(i, 0);
    push(i, kCanvas - 1);
    push(0, i);
    push(kCanvas - 1, i);
  }
  while (!stack.empty()) {
    const int at = stack.back();
    stack.pop_back();
    const int x = at % kCanvas, y = at / kCanvas;
    push(x + 1, y);
    push(x - 1, y);
    push(x, y + 1);
    push(x, y - 1);
  }
  return px;
}

uint32_t Crc(const uint8_t* data, size_t n, uint32_t crc = 0) {
  static uint32_t table[256];
  if (table[1] == 0) {
    for (uint32_t i = 0; i < 256; i++) {
      uint32_t c = i;
      for (int k = 0; k < 8; k++) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
  }
  crc = ~crc;
  for (size_t i = 0; i < n; i++) crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
  return ~crc;
}

void Put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((v >> shift) & 0xff));
}

void Chunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  Put32(out, Crc(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

/*
 * Png --
 *   An RGBA image of size x size as PNG bytes, its pixel data in stored
 *   (uncompressed) deflate blocks: the icons are small.
 */
std::string Png(const std::vector<uint8_t>& rgba, int size) {
  std::string raw;
  for (int y = 0; y < size; y++) {
    raw.push_back('\0');  // no filter
    raw.append(reinterpret_cast<const char*>(&rgba[static_cast<size_t>(y) * size * 4]),
               static_cast<size_t>(size) * 4);
  }
  std::string z = "\x78\x01";
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  for (size_t at = 0; at < raw.size() || at == 0;) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    const bool last = at + n == raw.size();
    z.push_back(last ? '\x01' : '\x00');
    z.push_back(static_cast<char>(n & 0xff));
    z.push_back(static_cast<char>(n >> 8));
    z.push_back(static_cast<char>(~n & 0xff));
    z.push_back(static_cast<char>((~n >> 8) & 0xff));
    z.append(raw, at, n);
    at += n;
    if (last) break;
  }
  Put32(z, (b << 16) | a);

  std::string out = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  Put32(ihdr, static_cast<uint32_t>(size));
  Put32(ihdr, static_cast<uint32_t>(size));
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA
  Chunk(out, "IHDR", ihdr);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", "");
  return out;
}

/*
 * Render --
 *   The canvas scaled to size x size: each output pixel averages a grid of
 *   samples over the part of the canvas it covers, with premultiplied
 *   alpha, so small sizes stay smooth and large ones stay sharp.
 */
std::vector<uint8_t> Render(const std::vector<Pixel>& px, int size) {
  constexpr int kSamples = 8;
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; y++) {
    for (int x = 0; x < size; x++) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; sy++) {
        for (int sx = 0; sx < kSamples; sx++) {
          const int cx = ((x * kSamples + sx) * kCanvas) / (size * kSamples);
          const int cy = ((y * kSamples + sy) * kCanvas) / (size * kSamples);
          const Rgba& c = kColors[px[cy * kCanvas + cx]];
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      }
      uint8_t* out = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      if (a > 0) {
        out[0] = static_cast<uint8_t>(r / a * 255 + 0.5);
        out[1] = static_cast<uint8_t>(g / a * 255 + 0.5);
        out[2] = static_cast<uint8_t>(b / a * 255 + 0.5);
      }
      out[3] = static_cast<uint8_t>(a / (kSamples * kSamples) * 255 + 0.5);
    }
  }
  return rgba;
}

// The canvas as SVG: one rectangle per horizontal run of a colour.
std::string Svg(const std::vector<Pixel>& px) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
      "viewBox=\"0 0 64 64\" shape-rendering=\"crispEdges\">\n";
  const char* fill[] = {nullptr, "#ffffff", "#1f3a5f"};
  for (int y = 0; y < kCanvas; y++) {
    for (int x = 0; x < kCanvas;) {
      const Pixel p = px[y * kCanvas + x];
      int end = x;
      while (end < kCanvas && px[y * kCanvas + end] == p) end++;
      if (p != kClear) {
        char buf[128];
        std::snprintf(buf, sizeof buf,
                      "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"%s\"/>\n",
                      x, y, end - x, fill[p]);
        out += buf;
      }
      x = end;
    }
  }
  return out + "</svg>\n";
}

bool Write(const char* path, const std::string& bytes) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Pixel> px = Canvas();
  std::string bytes;
  const char* out = nullptr;
  if (argc == 4 && std::strcmp(argv[1], "png") == 0) {
    const int size = std::atoi(argv[2]);
    if (size < 8 || size > 1024) {
      std::fprintf(stderr, "mkicon: size must lie between 8 and 1024\n");
      return 2;
    }
    bytes = Png(Render(px, size), size);
    out = argv[3];
  } else if (argc == 3 && std::strcmp(argv[1], "svg") == 0) {
    bytes = Svg(px);
    out = argv[2];
  } else {
    std::fprintf(stderr, "usage: mkicon png SIZE OUTPUT | mkicon svg OUTPUT\n");
    return 2;
  }
  if (!Write(out, bytes)) {
    std::fprintf(stderr, "mkicon: cannot write %s\n", out);
    return 1;
  }
  return 0;
}
