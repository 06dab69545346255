// The sync state file: a header line, then fields, each a name, a space,
// its length in bytes and a line feed, then that many bytes and a line feed.
// An "entry" field (of length 0) starts each entry.
#include "sync/state.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"

namespace vost {
namespace sync {

namespace {

const char kHeader[] = "VostSyncState 1\n";

// The length counts bytes, so a value may itself hold line feeds or text that looks like a field:
// "uid" with "ab" becomes "uid 2", a line feed, "ab" and a line feed. The name must hold no space,
// since parse_state ends it at the first one.
void field(std::string& out, const char* name, const std::string& value) {
  out += name;
  out += ' ';
  out += std::to_string(value.size());
  out += '\n';
  out += value;
  out += '\n';
}

}  // namespace

std::string state_path(const std::string& calendar_path) { return calendar_path + ".sync"; }

std::string state_text(const SyncState& state) {
  std::string out = kHeader;
  field(out, "url", state.url);
  field(out, "token", state.token);
  field(out, "status", state.status);
  field(out, "when", std::to_string(state.when));
  // The map's key is not written; parse_state keys each entry by its "uid" field again. "entry"
  // has to come before the entry's own fields.
  for (const auto& e : state.entries) {
    field(out, "entry", "");
    field(out, "uid", e.second.uid);
    field(out, "href", e.second.href);
    field(out, "etag", e.second.etag);
    field(out, "base", e.second.base);
    field(out, "server", e.second.server);
  }
  // Without this closing field parse_state takes the text as cut short and refuses it.
  field(out, "end", "");
  return out;
}

bool parse_state(const std::string& text, SyncState& state, std::string& error) {
  state = SyncState();
  const size_t header = std::strlen(kHeader);
  if (text.compare(0, header, kHeader) != 0) {
    error = "it is not a sync state file of this program";
    return false;
  }
  size_t pos = header;
  SyncEntry entry;
  bool in_entry = false;
  bool ended = false;
  // Runs at each "entry" and at "end", since an entry closes only when the next field of either
  // kind arrives. At the first "entry" there is nothing to store yet. Clearing `entry` keeps a
  // field absent from the next entry from inheriting this one's value.
  const auto finish_entry = [&]() -> bool {
    if (!in_entry) return true;
    if (entry.uid.empty() || entry.href.empty()) return false;
    state.entries[entry.uid] = entry;
    entry = SyncEntry();
    return true;
  };
  while (pos < text.size() && !ended) {
    const size_t space = text.find(' ', pos);
    const size_t nl = text.find('\n', pos);
    if (space == std::string::npos || nl == std::string::npos || space > nl) break;
    const std::string name = text.substr(pos, space - pos);
    char* end = nullptr;
    const unsigned long long length = std::strtoull(text.c_str() + space + 1, &end, 10);
    // The number must run right up to the line feed. The length is compared with the bytes left
    // before it is subtracted, so the unsigned arithmetic cannot wrap. For "uid 2", line feed,
    // "ab", line feed (9 bytes, `nl` 5), 3 bytes are left, 1 remains after the value, and `pos`
    // moves to 9.
    if (end != text.c_str() + nl || length > text.size() - nl - 1 ||
        text.size() - nl - 1 - length < 1 || text[nl + 1 + length] != '\n')
      break;
    const std::string value = text.substr(nl + 1, length);
    pos = nl + 1 + length + 1;
    if (name == "entry") {
      if (!finish_entry()) break;
      in_entry = true;
    } else if (name == "end") {
      if (!finish_entry()) break;
      ended = true;
    } else if (in_entry) {
      // Unknown names are skipped, here and below, without failing the parse.
      if (name == "uid") entry.uid = value;
      else if (name == "href") entry.href = value;
      else if (name == "etag") entry.etag = value;
      else if (name == "base") entry.base = value;
      else if (name == "server") entry.server = value;
    } else {
      if (name == "url") state.url = value;
      else if (name == "token") state.token = value;
      else if (name == "status") state.status = value;
      else if (name == "when") state.when = std::atoll(value.c_str());
    }
  }
  // Every `break` above ends here with `ended` still false; bytes after "end" fail too. The reset
  // drops entries already stored, so the caller never gets half a state.
  if (!ended || pos != text.size()) {
    state = SyncState();
    error = "it is damaged";
    return false;
  }
  return true;
}

bool read_state(const std::string& path, SyncState& state, std::string& error) {
  state = SyncState();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    if (errno == ENOENT) return true;
    error = "could not read the sync state " + path;
    return false;
  }
  std::string text;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  // fread gives 0 both at the end and on an error, so the stream is asked which it was before it
  // is closed.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    error = "could not read the sync state " + path;
    return false;
  }
  std::string why;
  if (!parse_state(text, state, why)) {
    error = "the sync state " + path + " cannot be used: " + why +
            " (remove it to start afresh: entries are then matched by their UID)";
    return false;
  }
  return true;
}

bool write_state(const std::string& path, const SyncState& state, std::string& error) {
  const std::string text = state_text(state);
  if (platform::replace_file(path.c_str(), text.data(), text.size(), false) ==
      platform::ReplaceResult::kDone)
    return true;
  error = "could not write the sync state " + path;
  return false;
}

}  // namespace sync
}  // namespace vost
