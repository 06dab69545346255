// Fuzz target of the calendar file reader and writer. Every input either
// reads or fails with a message; every input that reads keeps its items,
// holds nothing the writer cannot write back, and reaches a fixed point: a
// read of the written text always succeeds, and from the second write on
// the text no longer changes (the first rewrite may still move a bound once,
// when normalization drops a deleted date before the first occurrence).
//
// The one exception is the order of the closing Hide lines: they follow the
// slots of the hidden-uid table, and where uids share probe sequences the
// slots depend on the order they were inserted in, which is the order of
// the previous write. Their set is compared instead.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/file_format.h"
#include "calendar/lexer.h"

namespace {

void die(const char* what, const std::string& text) {
  std::fprintf(stderr, "%s\n--- text ---\n%s\n--- message: %s\n", what,
               text.c_str(), vost::Lexer::last_message());
  std::abort();
}

std::string written(vost::Calendar& cal) {
  vost::CharArray out;
  cal.write(out);
  return std::string(out.data(), static_cast<size_t>(out.size()));
}

struct Shape {
  int items, includes, hidden, options;
  bool operator!=(const Shape& o) const {
    return items != o.items || includes != o.includes || hidden != o.hidden ||
           options != o.options;
  }
};

Shape shape_of(const vost::Calendar& cal) {
  return {cal.item_count(), cal.include_count(), cal.hidden().count(),
          cal.options().count()};
}

// The written text without its closing Hide lines, and the hidden uids.
std::string without_hidden(const std::string& text, const vost::Calendar& cal,
                           std::vector<std::string>& uids) {
  size_t tail = 0;
  uids.clear();
  cal.hidden().for_each([&](const std::string& uid) {
    tail += uid.size() + 8;  // "Hide [" uid "]\n"
    uids.push_back(uid);
  });
  std::sort(uids.begin(), uids.end());
  if (tail > text.size()) die("hidden uids longer than the text", text);
  return text.substr(0, text.size() - tail);
}

// Reads `text`, which an earlier write produced; it must read.
void read_back(const std::string& text, vost::Calendar& cal) {
  vost::Lexer lexer(text.data(), static_cast<int>(text.size()));
  if (!cal.read(lexer)) die("written text does not read back", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  vost::Calendar first;
  {
    vost::Lexer lexer(reinterpret_cast<const char*>(data), static_cast<int>(size));
    if (!first.read(lexer)) {
      if (vost::Lexer::last_message()[0] == '\0')
        die("failed without a message", std::string(reinterpret_cast<const char*>(data), size));
      return 0;
    }
  }
  if (const std::string reason = vost::unwritable_reason(first); !reason.empty())
    die(reason.c_str(), "");
  const Shape shape = shape_of(first);
  const std::string once = written(first);

  vost::Calendar second;
  read_back(once, second);
  if (shape_of(second) != shape) die("items changed in a rewrite", once);
  const std::string twice = written(second);

  vost::Calendar third;
  read_back(twice, third);
  if (shape_of(third) != shape) die("items changed in a rewrite", twice);
  const std::string thrice = written(third);
  std::vector<std::string> hidden_twice, hidden_thrice;
  if (without_hidden(thrice, third, hidden_thrice) !=
          without_hidden(twice, second, hidden_twice) ||
      hidden_thrice != hidden_twice) {
    die("no fixed point",
        once + "\n--- then ---\n" + twice + "\n--- then ---\n" + thrice);
  }
  return 0;
}
