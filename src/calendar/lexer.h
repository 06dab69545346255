// A Lexer reads one calendar file into memory and hands out its tokens:
// identifiers, numbers, raw, counted and escaped bracketed strings, and single
// characters, from one read position. It also writes the escaped string form
// ("[", "]" and "\" each preceded by "\") that every calendar file writer uses.
#ifndef VOST_CALENDAR_LEXER_H_
#define VOST_CALENDAR_LEXER_H_

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "calendar/arrays.h"

namespace vost {

// What each byte is to the lexer, one lookup a byte: whitespace (space,
// \t, \n, \v, \f, \r), a digit, a letter or "_" (which may begin an
// identifier), or a byte that may go on one (those and the digits).
struct LexerClasses {
  enum : unsigned char { kSpace = 1, kDigit = 2, kIdFirst = 4, kIdRest = 8 };
  unsigned char of[256];
  constexpr LexerClasses() : of() {
    for (int c : {' ', '\t', '\n', '\v', '\f', '\r'}) of[c] = kSpace;
    for (int c = '0'; c <= '9'; c++) of[c] = kDigit | kIdRest;
    for (int c = 'A'; c <= 'Z'; c++) of[c] = kIdFirst | kIdRest;
    for (int c = 'a'; c <= 'z'; c++) of[c] = kIdFirst | kIdRest;
    of[static_cast<int>('_')] = kIdFirst | kIdRest;
  }
};
inline constexpr LexerClasses kLexerClasses{};

class Lexer {
 public:
  // The position tells the status: ready while bytes remain, at end when
  // all are read, failed once an operation failed.
  enum Status { kReady = 0, kAtEnd = 1, kFailed = 2 };

  // Reads the whole file `filename` (binary, no line-end translation). When
  // the file cannot be opened or read to its end the lexer starts failed with
  // last_message() "could not open file", "could not read file:Early EOF" or
  // "could not read file: read error"; file_missing() then tells whether the
  // reason is that no file of that name exists.
  explicit Lexer(const char* filename);
  // Over a copy of `size` bytes in memory.
  Lexer(const char* bytes, int size);
  Lexer(const Lexer&) = delete;
  Lexer& operator=(const Lexer&) = delete;

  // Whether construction failed because the file does not exist.
  bool file_missing() const { return missing_; }
  // All the bytes the lexer reads (for a file, as read at construction).
  std::string_view contents() const {
    return std::string_view(data_.get(), static_cast<size_t>(limit_));
  }

  int status() const;
  // Records `message` as last_message() and puts the lexer in the failed
  // status, where every operation answers false.
  void fail(const char* message);

  // The string-reading operations (read_id, read_until, read_bytes,
  // read_escaped) answer a view of an internal buffer, followed there by a
  // NUL byte (so `data()` is also a C string when the text holds no NUL).
  // It stays valid until the next string-reading operation; copy what you
  // keep. Unless stated otherwise, false means the lexer was at its end or
  // had failed before the call: nothing was consumed and no message was set.

  // Advances over whitespace (space, \t, \n, \v, \f, \r); true if a byte
  // remains afterwards.
  bool skip_space();
  // The next byte, not consumed.
  bool peek(char& c) const;
  // Consumes `c` if it is the next byte; otherwise (also at the end) fails
  // with "unexpected character".
  bool expect(char c);
  // Consumes the bytes of `s`. Fewer bytes left than `s` has: moves to the
  // end without a message. Other bytes: fails with "unexpected string".
  bool expect_text(std::string_view s);
  // A letter or "_" followed by letters, digits and "_". Any other first
  // byte fails with "illegal character when expecting id".
  bool read_id(std::string_view& id);
  // Everything up to, not including, the first `c` or the end of the data.
  bool read_until(char c, std::string_view& text);
  // Optional whitespace, an optional sign, one or more decimal digits;
  // values beyond 32 bits saturate. No digit: fails with "error while
  // reading number".
  bool read_number(int& value);
  // Exactly the next `n` bytes (n >= 0), whatever they are. Fewer left:
  // moves to the end without a message.
  bool read_bytes(int n, std::string_view& bytes);
  // An escaped string up to a "]" (left unread) or the end of the data: a
  // "\" is dropped and the byte after it taken as it is. A "\" as the very
  // last byte moves to the end and answers false.
  bool read_escaped(std::string_view& text);

  // The same as read_id, read_until and read_escaped, for a reader that
  // copies or compares the text at once: the view may point into the data
  // itself (always for the first two, for an escaped string without a "\"),
  // then stays valid as long as the lexer and is not followed by a NUL.
  bool read_id_view(std::string_view& id);
  bool read_until_view(char c, std::string_view& text);
  bool read_escaped_view(std::string_view& text);

  // Saving and restoring the position; restoring also leaves the failed
  // status.
  int position() const { return pos_; }
  void set_position(int pos) { pos_ = pos; }
  // The bytes from the saved position `from` up to the current one, as they
  // stand in the data; valid as long as the lexer. 0 <= from <= position(),
  // and the lexer has not failed.
  std::string_view bytes_since(int from) const;

  // Appends `s` in escaped form.
  static void write_escaped(CharArray& out, std::string_view s);

  // The message of the most recent failure of any lexer; "" before the
  // first. Overwritten by each failure, never cleared.
  static const char* last_message();

 private:
  void set_scratch(const char* p, int n);

  std::unique_ptr<char[]> data_;  // the bytes, then one NUL
  int limit_;                     // number of bytes in data_
  int pos_;                       // next unread byte; limit_ + 1 once failed
  CharArray scratch_;             // the last string answered, NUL-terminated
  bool missing_;

  static bool is(char c, unsigned char cls) {
    return (kLexerClasses.of[static_cast<unsigned char>(c)] & cls) != 0;
  }
  static bool is_space(char c) { return is(c, LexerClasses::kSpace); }
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }
};

// Whether `text` is exactly the literal `word`: what the readers ask of
// every identifier they read, compared in line.
template <size_t N>
inline bool is_word(std::string_view text, const char (&word)[N]) {
  return text.size() == N - 1 && std::memcmp(text.data(), word, N - 1) == 0;
}

// The operations a file reader calls for nearly every byte are defined here,
// so that they compile into the reader's own loops.

inline int Lexer::status() const {
  if (pos_ < limit_) return kReady;
  if (pos_ == limit_) return kAtEnd;
  return kFailed;
}

inline bool Lexer::skip_space() {
  const char* d = data_.get();
  const int limit = limit_;
  int p = pos_;
  while (p < limit && is_space(d[p])) p++;
  pos_ = p;
  return p < limit;
}

inline bool Lexer::peek(char& c) const {
  if (pos_ >= limit_) return false;
  c = data_[pos_];
  return true;
}

inline bool Lexer::expect(char c) {
  if (pos_ < limit_ && data_[pos_] == c) {
    pos_++;
    return true;
  }
  fail("unexpected character");
  return false;
}

inline bool Lexer::read_id_view(std::string_view& id) {
  const int limit = limit_;
  int p = pos_;
  if (p >= limit) return false;
  const char* d = data_.get();
  if (!is(d[p], LexerClasses::kIdFirst)) {
    fail("illegal character when expecting id");
    return false;
  }
  const int begin = p++;
  while (p < limit && is(d[p], LexerClasses::kIdRest)) p++;
  pos_ = p;
  id = std::string_view(d + begin, static_cast<size_t>(p - begin));
  return true;
}

inline bool Lexer::read_number(int& value) {
  const int limit = limit_;
  if (pos_ >= limit) return false;
  const char* d = data_.get();
  int p = pos_;
  while (p < limit && is_space(d[p])) p++;
  bool negative = false;
  if (p < limit && (d[p] == '+' || d[p] == '-')) {
    negative = d[p] == '-';
    p++;
  }
  if (p >= limit || !is_digit(d[p])) {
    fail("error while reading number");
    return false;
  }
  // Saturates: anything beyond 2^31 reads as the bound of its sign.
  int64_t v = 0;
  const int64_t cap = negative ? -static_cast<int64_t>(INT_MIN) : INT_MAX;
  while (p < limit && is_digit(d[p])) {
    if (v < cap) {
      v = v * 10 + (d[p] - '0');
      if (v > cap) v = cap;
    }
    p++;
  }
  pos_ = p;
  value = static_cast<int>(negative ? -v : v);
  return true;
}

}  // namespace vost

#endif  // VOST_CALENDAR_LEXER_H_
