// The low-level steps of the schema reader: strings, skipped values, option arrays.
// Every step stops at the text's terminator; a backslash never carries a read past it.
#include <cstring>

#include "app/ascii_text.h"
#include "args/schema_reader.h"
#include "platform/text_copy.h"

namespace {

// Walks JSON text with a moving position that each step hands to the next, so no document tree is
// built and no state is kept between calls. json_read_members reads a key and lets a callback
// consume the value; option arrays use it with read_option_member to fill the entry in place.
// Unwanted values are passed over by json_skip_value. A nullptr from a step goes straight up
// through its callers and ends the read.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool ends_bare_token(char c) {
  return c == '\0' || c == ',' || c == ']' || c == '}' || is_space(c);
}


// Brackets of the other kind and everything but strings are plain characters here, so
// nesting depth costs nothing but a counter.
const char* skip_bracketed(const char* pos) {
  // Only the opening kind is counted: in {"a":[1,{}]} the depth goes 1, 2, 1, 0 and the square
  // brackets are ignored. Strings are consumed whole, so a brace inside quotes cannot upset the
  // count.
  const char open = *pos;
  const char close = open == '{' ? '}' : ']';
  long depth = 0;
  while (*pos) {
    if (*pos == '"') {
      pos = json_read_string(pos, nullptr, 0);
      if (!pos) return nullptr;
      continue;
    }
    if (*pos == open) {
      ++depth;
    } else if (*pos == close && --depth == 0) {
      return pos + 1;
    }
    ++pos;
  }
  return pos;
}

// Values must be quoted here, whatever the key: {"value": 1} makes the whole options array fail.
// Unknown keys are consumed and dropped.
const char* read_option_member(const char* pos, const char* key, void* ctx) {
  char text[128];
  pos = json_read_string(pos, text, sizeof text);
  if (!pos) return nullptr;
  ArgOption* option = static_cast<ArgOption*>(ctx);
  if (ascii_equals_nocase(key, "value")) {
    text_copy(option->value, sizeof option->value, text);
  } else if (ascii_equals_nocase(key, "label")) {
    text_copy(option->label, sizeof option->label, text);
  } else if (ascii_equals_nocase(key, "param")) {
    text_copy(option->param, sizeof option->param, text);
  }
  return pos;
}

}  // namespace

// The caller must have skipped whitespace first, since the check compares the unmoved position. At
// a "," or "]" nothing is consumed either, but the callers' loops handle those.
const char* json_skip_element(const char* pos) {
  const char* next = json_skip_value(pos);
  if (!next || (next == pos && *pos == '}')) return nullptr;
  return next;
}

const char* json_skip_space(const char* pos) {
  while (is_space(*pos)) ++pos;
  return pos;
}

const char* json_read_string(const char* pos, char* dst, size_t size) {
  size_t kept = 0;
  if (size) dst[0] = '\0';
  if (*pos != '"') return nullptr;
  ++pos;
  for (;;) {
    char c = *pos;
    if (c == '\0') return nullptr;
    ++pos;
    if (c == '"') break;
    if (c == '\\') {
      c = *pos;
      if (c == '\0') return nullptr;
      ++pos;
      if (c == 'n') c = '\n';
      if (c == 't') c = '\t';
    }
    // One byte is held back for the terminator: with size 4, "abcdef" is stored as "abc". With
    // size 0 the test never passes, so a null dst is not touched.
    if (kept + 1 < size) {
      dst[kept++] = c;
      dst[kept] = '\0';
    }
  }
  return pos;
}

const char* json_skip_value(const char* pos) {
  pos = json_skip_space(pos);
  if (*pos == '\0') return pos;
  if (*pos == '"') return json_read_string(pos, nullptr, 0);
  if (*pos == '{' || *pos == '[') return skip_bracketed(pos);
  while (!ends_bare_token(*pos)) ++pos;
  return pos;
}

const char* json_read_members(const char* pos, JsonMemberReader read_member, void* ctx) {
  if (*pos != '{') return nullptr;
  ++pos;
  for (;;) {
    pos = json_skip_space(pos);
    if (*pos == '}') return pos + 1;
    char key[32];
    pos = json_read_string(pos, key, sizeof key);
    if (!pos) return nullptr;
    pos = json_skip_space(pos);
    if (*pos != ':') return nullptr;
    pos = read_member(json_skip_space(pos + 1), key, ctx);
    if (!pos) return nullptr;
    pos = json_skip_space(pos);
    if (*pos == ',') {
      ++pos;
    } else if (*pos == '}') {
      return pos + 1;
    } else {
      return nullptr;
    }
  }
}

const char* json_read_options(const char* pos, ArgEntry* entry) {
  if (*pos != '[') return nullptr;
  ++pos;
  for (;;) {
    pos = json_skip_space(pos);
    if (*pos == '\0') return nullptr;
    if (*pos == ']') return pos + 1;
    if (entry->option_count < ARGS_MAX_OPTIONS) {
      ArgOption* option = &entry->options[entry->option_count];
      std::memset(option, 0, sizeof *option);
      pos = json_read_members(pos, read_option_member, option);
      if (!pos) return nullptr;
      // Counted only after the object was read completely, so a half-read option is not part of
      // the list.
      ++entry->option_count;
    } else {
      pos = json_skip_element(pos);
      if (!pos) return nullptr;
    }
    pos = json_skip_space(pos);
    if (*pos == ',') ++pos;
  }
}
