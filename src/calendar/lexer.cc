/*
 * Loads the bytes of a file or a memory block into one owned buffer and reads tokens from it by
 * moving a single position. That position also carries the status: fail() parks it one past the
 * limit, so the readers' opening bounds tests turn them away until set_position() moves it back.
 * The copying readers leave their text in a scratch buffer that the next one overwrites, while the
 * view readers point into the data where they can. Failure messages go to one text shared by all
 * lexers.
 */
#include "calendar/lexer.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/check.h"
#include "platform/platform.h"

namespace vost {

namespace {

constexpr char kModule[] = "lexer";

// Allocated on first use and never freed, so the text can still be read while other statics are
// being destroyed at exit.
std::string& last_message_text() {
  static std::string* text = new std::string;
  return *text;
}

}  // namespace

const char* Lexer::last_message() { return last_message_text().c_str(); }

Lexer::Lexer(const char* bytes, int size)
    : data_(new char[size + 1]), limit_(size), pos_(0), missing_(false) {
  VOST_CHECK(size >= 0, kModule);
  // With size 0 the copy is skipped, so bytes may then be null.
  if (size > 0) std::memcpy(data_.get(), bytes, static_cast<size_t>(size));
  data_[size] = '\0';
}

Lexer::Lexer(const char* filename)
    : data_(new char[1]), limit_(0), pos_(0), missing_(false) {
  data_[0] = '\0';
  // Cleared so that an ENOENT seen below comes from this fopen and not from an earlier call.
  errno = 0;
  FILE* f = std::fopen(filename, "rb");
  if (f == nullptr) {
    missing_ = errno == ENOENT;
    fail("could not open file");
    return;
  }
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  // INT_MAX itself is refused because the buffer takes size + 1 bytes and a failed position is
  // limit_ + 1, both computed in int.
  if (size < 0 || size >= INT_MAX || std::fseek(f, 0, SEEK_SET) != 0) {
    // Not a plain file (a pipe, a directory), or too large to hold.
    std::fclose(f);
    fail("could not read file: read error");
    return;
  }
  const int n = static_cast<int>(size);
  platform::prepare_heap_block(static_cast<size_t>(n) + 1);
  data_.reset(new char[n + 1]);
  int got = 0;
  // A short read just goes round again. A read of nothing is what gets judged: an interrupted one
  // is retried, another error ends the load, and no error means the file ended before the size
  // measured above.
  while (got < n) {
    const size_t r =
        std::fread(data_.get() + got, 1, static_cast<size_t>(n - got), f);
    if (r > 0) {
      got += static_cast<int>(r);
      continue;
    }
    if (std::ferror(f)) {
      if (errno == EINTR) {
        std::clearerr(f);
        continue;
      }
      data_[got] = '\0';
      // Set before fail(), which places the position relative to limit_; contents() then still
      // gives the part that was read.
      limit_ = got;
      std::fclose(f);
      fail("could not read file: read error");
      return;
    }
    data_[got] = '\0';
    limit_ = got;
    std::fclose(f);
    fail("could not read file:Early EOF");
    return;
  }
  data_[n] = '\0';
  limit_ = n;
  pos_ = 0;
  std::fclose(f);
}

void Lexer::fail(const char* message) {
  last_message_text().assign(message);
  pos_ = limit_ + 1;
}

void Lexer::set_scratch(const char* p, int n) {
  scratch_.clear();
  scratch_.concat(p, n);
  scratch_.append('\0');
}

bool Lexer::expect_text(std::string_view s) {
  // Tested with > rather than >=, so that at the end an empty s still matches.
  if (pos_ > limit_) return false;
  if (static_cast<size_t>(limit_ - pos_) < s.size()) {
    pos_ = limit_;
    return false;
  }
  if (std::memcmp(data_.get() + pos_, s.data(), s.size()) != 0) {
    fail("unexpected string");
    return false;
  }
  pos_ += static_cast<int>(s.size());
  return true;
}

bool Lexer::read_id(std::string_view& id) {
  if (pos_ >= limit_) return false;
  const char first = data_[pos_];
  if (!is(first, LexerClasses::kIdFirst)) {
    fail("illegal character when expecting id");
    return false;
  }
  const int begin = pos_;
  pos_++;
  while (pos_ < limit_ && is(data_[pos_], LexerClasses::kIdRest)) pos_++;
  set_scratch(data_.get() + begin, pos_ - begin);
  id = std::string_view(scratch_.data(), pos_ - begin);
  return true;
}

bool Lexer::read_until(char c, std::string_view& text) {
  if (pos_ >= limit_) return false;
  const int begin = pos_;
  const void* hit = std::memchr(data_.get() + pos_, c,
                                static_cast<size_t>(limit_ - pos_));
  pos_ = hit ? static_cast<int>(static_cast<const char*>(hit) - data_.get())
             : limit_;
  set_scratch(data_.get() + begin, pos_ - begin);
  text = std::string_view(scratch_.data(), pos_ - begin);
  return true;
}

bool Lexer::read_until_view(char c, std::string_view& text) {
  if (pos_ >= limit_) return false;
  const char* d = data_.get();
  const int begin = pos_;
  const void* hit = std::memchr(d + pos_, c, static_cast<size_t>(limit_ - pos_));
  pos_ = hit ? static_cast<int>(static_cast<const char*>(hit) - d) : limit_;
  text = std::string_view(d + begin, static_cast<size_t>(pos_ - begin));
  return true;
}

bool Lexer::read_escaped_view(std::string_view& text) {
  if (pos_ >= limit_) return false;
  const char* d = data_.get();
  const int limit = limit_;
  int run = pos_;
  while (run < limit && d[run] != ']' && d[run] != '\\') run++;
  // pos_ has not moved yet, so read_escaped() starts over from the same place and answers a view
  // of the scratch buffer.
  if (run < limit && d[run] == '\\') return read_escaped(text);
  text = std::string_view(d + pos_, static_cast<size_t>(run - pos_));
  pos_ = run;
  return true;
}

bool Lexer::read_bytes(int n, std::string_view& bytes) {
  VOST_CHECK(n >= 0, kModule);
  if (pos_ >= limit_) return false;
  if (limit_ - pos_ < n) {
    pos_ = limit_;
    return false;
  }
  set_scratch(data_.get() + pos_, n);
  pos_ += n;
  bytes = std::string_view(scratch_.data(), n);
  return true;
}

bool Lexer::read_escaped(std::string_view& text) {
  if (pos_ >= limit_) return false;
  scratch_.clear();
  const char* d = data_.get();
  for (;;) {
    // Copy the run up to the next "]" or "\" in one piece.
    int run = pos_;
    while (run < limit_ && d[run] != ']' && d[run] != '\\') run++;
    scratch_.concat(d + pos_, run - pos_);
    pos_ = run;
    if (pos_ == limit_ || d[pos_] == ']') break;
    pos_++;  // the backslash
    if (pos_ == limit_) return false;
    // Taken without looking at it, so an escaped "]" does not end the string: a\]b] gives a]b and
    // stops at the last bracket.
    scratch_.append(d[pos_]);
    pos_++;
  }
  const int n = scratch_.size();
  scratch_.append('\0');
  text = std::string_view(scratch_.data(), n);
  return true;
}

std::string_view Lexer::bytes_since(int from) const {
  VOST_CHECK(from >= 0, kModule);
  VOST_CHECK(from <= pos_, kModule);
  VOST_CHECK(pos_ <= limit_, kModule);
  return std::string_view(data_.get() + from, static_cast<size_t>(pos_ - from));
}

void Lexer::write_escaped(CharArray& out, std::string_view s) {
  size_t begin = 0;
  for (size_t i = 0; i < s.size(); i++) {
    const char c = s[i];
    if (c == '[' || c == ']' || c == '\\') {
      out.concat(s.data() + begin, static_cast<int>(i - begin));
      out.append('\\');
      // The special byte itself opens the next piece: for a]b this round writes a and a backslash,
      // and the final concat adds ]b.
      begin = i;
    }
  }
  out.concat(s.data() + begin, static_cast<int>(s.size() - begin));
}

}  // namespace vost
