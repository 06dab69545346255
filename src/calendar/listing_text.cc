#include "calendar/listing_text.h"

#include <algorithm>

#include "calendar/item.h"

namespace vost {

namespace {

// The code of the character that ends s[0, end), and where it begins. A
// byte that starts no well-formed UTF-8 sequence is a character of its own
// byte value, and the two bytes C0 80 are the character 0, as the script
// interpreter reads them.
char32_t last_char(std::string_view s, size_t end, size_t& begin) {
  const auto byte = [&s](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b = byte(end - 1);
  begin = end - 1;
  if (b < 0x80 || b >= 0xc0) return b;
  size_t i = end - 1;
  int continuation = 0;
  while (i > 0 && continuation < 3 && (byte(i) & 0xc0) == 0x80) {
    i--;
    continuation++;
  }
  const unsigned char lead = byte(i);
  int need;
  char32_t code;
  if ((lead & 0xe0) == 0xc0) {
    need = 1;
    code = lead & 0x1f;
  } else if ((lead & 0xf0) == 0xe0) {
    need = 2;
    code = lead & 0x0f;
  } else if ((lead & 0xf8) == 0xf0) {
    need = 3;
    code = lead & 0x07;
  } else {
    return b;
  }
  if (need != continuation) return b;
  for (size_t k = i + 1; k < end; k++) code = (code << 6) | (byte(k) & 0x3f);
  begin = i;
  return code;
}

// `s` without the white space at its end.
std::string_view trim_end(std::string_view s) {
  size_t end = s.size();
  while (end > 0) {
    size_t begin;
    if (!listing_space(last_char(s, end, begin))) break;
    end = begin;
  }
  return s.substr(0, end);
}

}  // namespace

bool listing_space(char32_t c) {
  switch (c) {
    case 0x0000: case 0x0009: case 0x000a: case 0x000b: case 0x000c: case 0x000d:
    case 0x0020: case 0x0085: case 0x00a0: case 0x1680: case 0x180e: case 0x2028:
    case 0x2029: case 0x202f: case 0x205f: case 0x2060: case 0x3000: case 0xfeff:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200b;
  }
}

namespace {

// Appends the time of listing_time, and answers how many bytes it took.
size_t append_time(std::string& out, int minutes, bool ampm) {
  const int m = ((minutes % 1440) + 1440) % 1440;  // [0, 1439]
  const int h = m / 60;
  char buf[8];
  size_t n = 0;
  if (ampm) {
    const int h12 = h % 12 == 0 ? 12 : h % 12;
    if (h12 >= 10) buf[n++] = '1';
    buf[n++] = static_cast<char>('0' + h12 % 10);
  } else {
    buf[n++] = static_cast<char>('0' + h / 10);
    buf[n++] = static_cast<char>('0' + h % 10);
  }
  buf[n++] = ':';
  buf[n++] = static_cast<char>('0' + m % 60 / 10);
  buf[n++] = static_cast<char>('0' + m % 10);
  if (ampm) {
    buf[n++] = h < 12 ? 'a' : 'p';
    buf[n++] = 'm';
  }
  out.append(buf, n);
  return n;
}

// Appends the range of listing_time_range, and answers its length.
size_t append_time_range(std::string& out, int start, int length, bool ampm) {
  const long end = static_cast<long>(start) + length;
  size_t n = append_time(out, start, ampm);
  out += '-';
  n++;
  if (end == 1440) {
    const char* midnight = ampm ? "midnight" : "24:00";
    out += midnight;
    n += std::string_view(midnight).size();
  } else {
    n += append_time(out, static_cast<int>(end % 1440), ampm);
  }
  return n;
}

// Whether a text shows as itself on one line (listing_text_lines would
// give it back unchanged): not empty, no control character, no C0 byte,
// and an ASCII character other than the space at its end.
bool shows_as_itself(std::string_view text) {
  if (text.empty()) return false;
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f || c == 0xc0) return false;
  }
  const unsigned char last = static_cast<unsigned char>(text.back());
  return last > 0x20 && last < 0x7f;
}

}  // namespace

std::string listing_time(int minutes, bool ampm) {
  std::string text;
  append_time(text, minutes, ampm);
  return text;
}

std::string listing_time_range(int start, int length, bool ampm) {
  std::string text;
  append_time_range(text, start, length, ampm);
  return text;
}

std::vector<std::string> listing_text_lines(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (size_t i = 0; i < text.size(); i++) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\t') {
      clean += "    ";
    } else if (c == 0xc0 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) == 0x80) {
      i++;  // the character 0
    } else if ((c < 0x20 && c != '\n') || c == 0x7f) {
      continue;
    } else {
      clean += static_cast<char>(c);
    }
  }
  const std::string_view kept = trim_end(clean);
  std::vector<std::string> lines;
  if (kept.empty()) {
    lines.emplace_back("(no text)");
    return lines;
  }
  // What is left ends in a character other than white space, so the text
  // is blank exactly when it is empty.
  size_t from = 0;
  for (;;) {
    const size_t nl = kept.find('\n', from);
    if (nl == std::string_view::npos) {
      lines.emplace_back(kept.substr(from));
      break;
    }
    lines.emplace_back(kept.substr(from, nl - from));
    from = nl + 1;
  }
  return lines;
}

std::string_view file_tail(std::string_view name) {
  size_t end = name.size();
  while (end > 0 && name[end - 1] == '/') end--;
  if (end == 0) return name.substr(0, 0);
  const size_t slash = name.rfind('/', end - 1);
  return slash == std::string_view::npos ? name.substr(0, end)
                                         : name.substr(slash + 1, end - slash - 1);
}

int listing_time_width(const Item& item, bool ampm) {
  const Appointment* appt = item.as_appointment();
  if (appt == nullptr) return 0;
  std::string range;
  return static_cast<int>(append_time_range(range, appt->start(), appt->length(), ampm));
}

void append_listing_entry(std::string& out, const Item& item, int width, bool ampm,
                          const std::string* included, int start) {
  // Most texts are one line that shows as it stands.
  std::vector<std::string> lines;
  std::string_view first = item.text();
  if (!shows_as_itself(first)) {
    lines = listing_text_lines(first);
    first = lines[0];
  }
  const char* mark = !item.todo() ? "" : item.done() ? "[x] " : "[ ] ";
  size_t lead = 0;
  out += "    ";
  if (width > 0) {
    const Appointment* appt = item.as_appointment();
    const size_t when =
        appt != nullptr
            ? append_time_range(out, start >= 0 ? start : appt->start(), appt->length(), ampm)
            : 0;
    if (static_cast<int>(when) < width) out.append(static_cast<size_t>(width) - when, ' ');
    out += "  ";
    lead = std::max(when, static_cast<size_t>(width)) + 2;
  }
  out += mark;
  out += first;
  if (included != nullptr) {
    out += "  [";
    out += file_tail(*included);
    out += ']';
  }
  out += '\n';
  // Without options an item has neither location nor notes.
  if (lines.size() <= 1 && item.options() == nullptr) return;
  const size_t pad = 4 + lead + std::string_view(mark).size();
  std::vector<std::string> more;
  if (lines.size() > 1) more.assign(lines.begin() + 1, lines.end());
  // Below the text: where the item takes place, then its notes.
  std::string location;
  for (char c : item.location()) {
    if (c == '\r') continue;
    location += c == '\n' || c == '\t' ? ' ' : c;
  }
  const size_t a = location.find_first_not_of(' ');
  if (a != std::string::npos) {
    location = location.substr(a, location.find_last_not_of(' ') - a + 1);
    more.push_back("Location: " + location);
  }
  const std::string notes = item.notes();
  if (notes.find_first_not_of(" \t\n\r\v\f") != std::string::npos) {
    const std::vector<std::string> note_lines = listing_text_lines(notes);
    more.insert(more.end(), note_lines.begin(), note_lines.end());
  }
  for (const std::string& text : more) {
    std::string line(pad, ' ');
    line += text;
    out += trim_end(line);
    out += '\n';
  }
}

}  // namespace vost
