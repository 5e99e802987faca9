// Loading a schema document: the size checks, the top-level members and the entries.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "app/ascii_text.h"
#include "app/status_line.h"
#include "args/schema_reader.h"
#include "platform/files.h"
#include "platform/text_copy.h"

// Turns schema text into g_args_schema, the one shared result. schema_load and schema_load_text
// both fill g_read_buffer, and parse_read_buffer checks the length and terminates it before
// schema_parse_text walks the top-level members. Entries are built directly in the table's next
// free slot, member by member. Each load ends with a status text, either the number of entries or
// the reason for the refusal. Buffer and table are static, so two loads must not overlap.
ArgsSchema g_args_schema = {"JSON Args", 0, {}};

namespace {

char g_read_buffer[SCHEMA_READ_BUFFER_SIZE];

bool is_on_word(const char* text) {
  return ascii_equals_nocase(text, "true") || ascii_equals_nocase(text, "1");
}

bool is_off_word(const char* text) {
  return ascii_equals_nocase(text, "false") || ascii_equals_nocase(text, "0");
}

// The entry starts zeroed, so members that are not given stay empty or off. A "default" always
// becomes the value, and additionally enables the entry when it reads "true" or "1".
void apply_string_value(ArgEntry* entry, const char* key, const char* text) {
  if (ascii_equals_nocase(key, "kind")) {
    entry->is_text = ascii_equals_nocase(text, "text") ? 1 : 0;
  } else if (ascii_equals_nocase(key, "id")) {
    text_copy(entry->id, sizeof entry->id, text);
  } else if (ascii_equals_nocase(key, "label")) {
    text_copy(entry->label, sizeof entry->label, text);
  } else if (ascii_equals_nocase(key, "prefix")) {
    text_copy(entry->prefix, sizeof entry->prefix, text);
  } else if (ascii_equals_nocase(key, "type")) {
    text_copy(entry->type, sizeof entry->type, text);
  } else if (ascii_equals_nocase(key, "default")) {
    text_copy(entry->value, sizeof entry->value, text);
    if (is_on_word(text)) entry->enabled = 1;
  } else if (ascii_equals_nocase(key, "concat")) {
    if (is_on_word(text)) entry->concat = 1;
  } else if (ascii_equals_nocase(key, "bitfield")) {
    if (is_on_word(text)) entry->bitfield = 1;
  }
}

// Unquoted values matter only for these three keys; an unquoted id, label or prefix is ignored.
// With "default": 1 the value becomes "1" and the entry is enabled, while "default": false stores
// "false" and leaves it disabled.
void apply_bare_value(ArgEntry* entry, const char* key, const char* raw) {
  if (ascii_equals_nocase(key, "default")) {
    text_copy(entry->value, sizeof entry->value, raw);
    if (is_on_word(raw)) entry->enabled = 1;
    if (is_off_word(raw)) entry->enabled = 0;
  } else if (ascii_equals_nocase(key, "concat")) {
    if (is_on_word(raw)) entry->concat = 1;
  } else if (ascii_equals_nocase(key, "bitfield")) {
    if (is_on_word(raw)) entry->bitfield = 1;
  }
}

const char* read_entry_member(const char* pos, const char* key, void* ctx) {
  ArgEntry* entry = static_cast<ArgEntry*>(ctx);
  if (ascii_equals_nocase(key, "options")) return json_read_options(pos, entry);
  char text[128];
  if (*pos == '"') {
    pos = json_read_string(pos, text, sizeof text);
    if (pos) apply_string_value(entry, key, text);
    return pos;
  }
  const char* start = pos;
  pos = json_skip_value(pos);
  if (!pos) return nullptr;
  // The raw text is measured from where the value began, so a nested array or object is taken with
  // its brackets. Only the copy is cut, to 127 characters; pos is already past the whole value, so
  // reading goes on in the right place.
  size_t len = size_t(pos - start);
  if (len > sizeof text - 1) len = sizeof text - 1;
  std::memcpy(text, start, len);
  text[len] = '\0';
  apply_bare_value(entry, key, text);
  return pos;
}

// The launcher passes these itself when it starts the game, so a schema may not.
bool is_kept_prefix(const char* prefix) {
  // Trailing spaces are removed from a copy, so "-net " is refused just like "-net" while the
  // entry itself keeps its spacing. The whole word is compared, which lets "-network" through. An
  // empty or all-space prefix is refused as well.
  char trimmed[sizeof(ArgEntry::prefix)];
  text_copy(trimmed, sizeof trimmed, prefix);
  size_t len = std::strlen(trimmed);
  while (len > 0 && trimmed[len - 1] == ' ') trimmed[--len] = '\0';
  if (len == 0) return false;
  for (const char* own : {"-net", "-name", "-map", "-team"}) {
    if (ascii_equals_nocase(trimmed, own)) return false;
  }
  return true;
}

// Needs count below ARGS_MAX_ENTRIES, as it writes to the slot at count before knowing whether the
// entry stays. A refused prefix leaves count alone, so the next entry clears and reuses that slot
// and the refused one uses up no room.
const char* read_entry(const char* pos) {
  ArgEntry* entry = &g_args_schema.entries[g_args_schema.count];
  std::memset(entry, 0, sizeof *entry);
  pos = json_read_members(pos, read_entry_member, entry);
  if (pos && is_kept_prefix(entry->prefix)) ++g_args_schema.count;
  return pos;
}

// pos is just after "[". The end of the text here ends the whole load, except where
// whitespace announced another element.
const char* read_entries(const char* pos) {
  for (;;) {
    if (*pos == '\0') return pos;
    pos = json_skip_space(pos);
    if (*pos == ']') return pos + 1;
    if (g_args_schema.count < ARGS_MAX_ENTRIES) {
      pos = read_entry(pos);
    } else {
      // With the table full, further entries are still walked so that the closing bracket is found
      // and later top-level members are read.
      pos = json_skip_element(pos);
    }
    if (!pos) return nullptr;
    pos = json_skip_space(pos);
    if (*pos == ',') ++pos;
  }
}

// One top-level member's value; sets the failure text itself.
const char* read_top_value(const char* pos, const char* key) {
  if (ascii_equals_nocase(key, "title")) {
    // A title that fails to read leaves the one before it.
    char title[sizeof g_args_schema.title];
    pos = json_read_string(pos, title, sizeof title);
    if (!pos) {
      status_set("JSON: bad title");
      return nullptr;
    }
    text_copy(g_args_schema.title, sizeof g_args_schema.title, title);
    return pos;
  }
  if (ascii_equals_nocase(key, "entries")) {
    if (*pos != '[') {
      status_set("JSON: entries must be array");
      return nullptr;
    }
    pos = read_entries(pos + 1);
    if (!pos) status_set("JSON: bad entry");
    return pos;
  }
  // Unknown members are passed over, so a schema may carry extra data.
  pos = json_skip_value(pos);
  if (!pos) status_set("JSON: bad value");
  return pos;
}

int parse_read_buffer(size_t len) {
  if (len == 0) {
    status_set("JSON: file is empty");
    return 0;
  }
  // schema_load reads at most SCHEMA_READ_BUFFER_SIZE - 1 bytes, so a full read cannot tell an
  // exact fit from a cut file, and both are refused. Any length that passes leaves room for the
  // terminator. A refusal here comes before parsing and leaves the previous schema in place.
  if (len >= SCHEMA_READ_BUFFER_SIZE - 1) {
    status_set("JSON: file too big (over %u KB) - please split it",
               unsigned(SCHEMA_READ_BUFFER_SIZE / 1024));
    return 0;
  }
  g_read_buffer[len] = '\0';
  return schema_parse_text(g_read_buffer);
}

}  // namespace

int schema_parse_text(const char* text) {
  // Reset once per document, not per "entries" member, so a second "entries" array adds to the
  // first. From here on the previous schema is gone, even if parsing fails.
  g_args_schema.count = 0;
  text_copy(g_args_schema.title, sizeof g_args_schema.title, SCHEMA_DEFAULT_TITLE);
  const char* pos = json_skip_space(text);
  if (*pos != '{') {
    status_set("JSON: expected '{' at top");
    return 0;
  }
  ++pos;
  // Commas between top-level members are optional; the end of the text or the closing
  // brace ends the document, and nothing after that brace is looked at.
  for (;;) {
    // Tested before whitespace is skipped: a lone "{" loads with 0 entries, but "{" followed by a
    // space and the end of the text fails as a bad key.
    if (*pos == '\0') break;
    pos = json_skip_space(pos);
    if (*pos == '}') break;
    char key[32];
    pos = json_read_string(pos, key, sizeof key);
    if (!pos) {
      status_set("JSON: bad key");
      return 0;
    }
    pos = json_skip_space(pos);
    if (*pos != ':') {
      status_set("JSON: missing ':'");
      return 0;
    }
    pos = read_top_value(json_skip_space(pos + 1), key);
    if (!pos) return 0;
    pos = json_skip_space(pos);
    if (*pos == ',') ++pos;
  }
  status_set("JSON: loaded %d args from schema", int(g_args_schema.count));
  return 1;
}

int schema_load_text(const char* data, size_t len) {
  // A text too big for the buffer is refused like a file that filled it.
  size_t kept = len < SCHEMA_READ_BUFFER_SIZE - 1 ? len : SCHEMA_READ_BUFFER_SIZE - 1;
  // Nothing is copied for an empty text, so data is not read then, nor for an oversized one, which
  // parse_read_buffer refuses by its length alone.
  if (kept < SCHEMA_READ_BUFFER_SIZE - 1 && kept > 0) std::memcpy(g_read_buffer, data, kept);
  return parse_read_buffer(kept);
}

int schema_load(const char* path) {
  std::FILE* file = file_open(path, "rb");
  if (!file) {
    status_set("JSON: cannot open %s", path);
    return 0;
  }
  size_t len = std::fread(g_read_buffer, 1, SCHEMA_READ_BUFFER_SIZE - 1, file);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  // A folder opens on some systems but cannot be read.
  if (failed) {
    status_set("JSON: cannot open %s", path);
    return 0;
  }
  return parse_read_buffer(len);
}

bool schema_has_custom_title() {
  return g_args_schema.title[0] != '\0' &&
         !ascii_equals_nocase(g_args_schema.title, SCHEMA_DEFAULT_TITLE);
}
