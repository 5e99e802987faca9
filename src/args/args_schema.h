#pragma once
#include <cstddef>
#include <cstdint>

// A game port's command-line switches, read from the JSON schema file that may sit
// beside its executable. One process-wide instance: g_args_schema.

struct ArgOption {
  char value[16];  // as written on the command line; a decimal bit value for bit fields
  char label[64];
  char param[32];  // kept with the option, read by nothing
};

constexpr int ARGS_MAX_OPTIONS = 48;
constexpr int ARGS_MAX_ENTRIES = 128;

struct ArgEntry {
  int32_t is_text;  // 1: the switch takes a value; 0: present or absent
  char id[32];
  char type[16];  // "client" marks a personal entry, anything else a shared one
  char label[128];
  char prefix[128];  // the switch as written, trailing spaces kept
  ArgOption options[ARGS_MAX_OPTIONS];
  int32_t option_count;
  int32_t enabled;  // on/off of a switch entry; the user's current choice
  char value[128];  // value of a text entry; the user's current choice
  int32_t concat;   // the value follows the prefix without a space
  int32_t bitfield;
};

struct ArgsSchema {
  char title[128];
  int32_t count;
  ArgEntry entries[ARGS_MAX_ENTRIES];
};

extern ArgsSchema g_args_schema;

// The title a schema has until one names itself.
constexpr const char* SCHEMA_DEFAULT_TITLE = "JSON Args";

// Largest file the reader takes is one byte less than this; the read buffer holds it
// with its terminator.
constexpr size_t SCHEMA_READ_BUFFER_SIZE = 262144;

// Reads the schema file at path into g_args_schema. 1 when the document was read to its
// end, 0 on any failure; either way the outcome is left as one text on the status line.
int schema_load(const char* path);

// The same for a document already in memory (len bytes, need not be terminated): the
// size checks, then the parse through the read buffer.
int schema_load_text(const char* data, size_t len);

// The parse alone, on any NUL-terminated text; the text ends at its first NUL byte.
// Empties the schema first, exactly as a load that passed the size checks.
int schema_parse_text(const char* text);

// True when the schema names itself: a title that is not empty and is not the default
// one (compared without case). The lobby badge and the room announcements show it.
bool schema_has_custom_title();

