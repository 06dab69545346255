// The plain-text form of listing entries, as a terminal listing prints them
// (the lister and the program's -list): under each date heading one entry
// per item, indented, appointments with their time range in a column of
// its own, then the todo mark and the text, continuation lines of a longer
// text under its first line, and the file an entry of an included calendar
// comes from. The date headings are the script library's.
#ifndef VOST_CALENDAR_LISTING_TEXT_H_
#define VOST_CALENDAR_LISTING_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

namespace vost {

class Item;

// A time of day on the 12-hour clock ("9:05am", "12:00pm") or the 24-hour
// one ("09:05"); minutes are taken modulo a day, so 1440 is the midnight
// that begins the next day.
std::string listing_time(int minutes, bool ampm);

// An appointment's time range: its start, "-", and its end, which is
// "midnight" (12-hour clock) or "24:00" when the appointment lasts to the
// midnight that ends its day, else the time of day it ends at.
std::string listing_time_range(int start, int length, bool ampm);

// The lines an item text shows as: tabs become four spaces, carriage
// returns and the other control characters (but the line feed) go, white
// space at the end of the text goes; a text of nothing but white space
// shows as the one line "(no text)". The text is UTF-8.
std::vector<std::string> listing_text_lines(std::string_view text);

// The name of a file without its folders: what follows the last "/", once
// slashes at the end are taken off.
std::string_view file_tail(std::string_view name);

// Whether `c`, a character code, is white space that listings take off the
// end of a line (the space, tab, line and page ends, and the Unicode
// spaces and invisible separators).
bool listing_space(char32_t c);

// Appends an entry's lines to `out`, each ending in "\n": four spaces, the
// time column (`width` wide and two spaces, none when `width` is 0; blank
// for a notice), "[ ] " or "[x] " for an open or done todo item, the
// text's first line and, when `included` is not null, two spaces and the
// included file's tail in brackets; then the other text lines, a line
// "Location: ..." when the item has a location, and the lines of its notes,
// all indented to the text, without white space at their end.
// `start`, when not -1, is the start shown in place of an appointment's
// own (its start on the user's clock, for one in another time zone).
void append_listing_entry(std::string& out, const Item& item, int width, bool ampm,
                          const std::string* included, int start = -1);

// The width of the time column an item needs: the length of its time range
// for an appointment, 0 for a notice.
int listing_time_width(const Item& item, bool ampm);

}  // namespace vost

#endif  // VOST_CALENDAR_LISTING_TEXT_H_
