// Typing and the editing keys on the focused buffer. The caret is a byte offset that
// always stays on a UTF-8 character boundary, and no edit leaves half a character.
#include <cstring>
#include <string>

#include "app/settings.h"
#include "ui/text_entry.h"

namespace {
const size_t kMaxInsert = 24575;

// In UTF-8 the bytes after a character's first have the form 10xxxxxx.
bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

int field_length() { return static_cast<int>(std::strlen(g_focus.field)); }

// A caret left outside the text is pulled to its nearer end, so the byte moves that start from it
// stay inside the buffer.
int clamped_caret() {
  int len = field_length();
  return g_focus.caret < 0 ? 0 : (g_focus.caret > len ? len : g_focus.caret);
}

void empty_field() {
  g_focus.field[0] = 0;
  g_focus.caret = 0;
  g_focus.selected = 0;
}

// Steps back over continuation bytes to a first byte: in "aé", three bytes long, going back from 3
// skips byte 2 and stops at 1.
int previous_boundary(const char* text, int at) {
  int i = at - 1;
  while (i > 0 && is_continuation(static_cast<unsigned char>(text[i]))) --i;
  return i < 0 ? 0 : i;
}

int next_boundary(const char* text, int at, int len) {
  int i = at + 1;
  while (i < len && is_continuation(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

// The + 1 takes the terminator along; memmove is needed because the two ranges overlap.
void remove_bytes(int from, int to) {
  char* f = g_focus.field;
  std::memmove(f + from, f + to, std::strlen(f + to) + 1);
}

// Typing into one of the join screen's address fields selects that address.
void follow_join_family() {
  if (g_focus.field == g_settings.join_ipv4) g_settings.join_family = 4;
  if (g_focus.field == g_settings.join_ipv6) g_settings.join_family = 6;
}
}  // namespace

// Looks at the first byte left out: if it continues a character, the cut would split that
// character and moves back. "aé" with a limit of 2 gives 1.
size_t utf8_cut(const char* text, size_t limit) {
  size_t len = std::strlen(text);
  if (len <= limit) return len;
  while (limit > 0 && is_continuation(static_cast<unsigned char>(text[limit]))) --limit;
  return limit;
}

// Filters the input by the field's class, cuts it to the room left, opens a gap at the caret and
// copies it in.
void text_insert(const char* utf8) {
  if (!g_focus.field || g_focus.capacity < 2 || !utf8) return;
  if (g_focus.selected) empty_field();
  int caret = clamped_caret();
  int len = field_length();
  if (len >= g_focus.capacity - 1) return;
  std::string kept;
  for (const char* p = utf8; *p && kept.size() < kMaxInsert; ++p) {
    if (field_accepts(static_cast<unsigned char>(*p))) kept.push_back(*p);
  }
  if (kept.empty()) return;
  // One byte is held back for the terminator: capacity 16 with 10 bytes used leaves room for 5.
  size_t room = static_cast<size_t>(g_focus.capacity - len - 1);
  kept.resize(utf8_cut(kept.c_str(), room));
  // Happens when the room is smaller than the first character.
  if (kept.empty()) return;
  char* f = g_focus.field;
  // The tail, terminator included, must move before the copy, which would otherwise overwrite it.
  std::memmove(f + caret + kept.size(), f + caret, static_cast<size_t>(len - caret) + 1);
  std::memcpy(f + caret, kept.data(), kept.size());
  g_focus.caret = caret + static_cast<int>(kept.size());
  follow_join_family();
}

void text_key(TextKey key) {
  if (!g_focus.field) return;
  int len = field_length();
  // With the whole field selected, the deleting keys empty it and the movement keys only drop the
  // selection, putting the caret at the matching end.
  if (g_focus.selected) {
    g_focus.selected = 0;
    switch (key) {
      case KEY_BACKSPACE:
      case KEY_DELETE: empty_field(); return;
      case KEY_LEFT:
      case KEY_HOME: g_focus.caret = 0; return;
      case KEY_RIGHT:
      case KEY_END: g_focus.caret = len; return;
    }
  }
  int caret = clamped_caret();
  switch (key) {
    case KEY_BACKSPACE:
      if (caret > 0) {
        int from = previous_boundary(g_focus.field, caret);
        remove_bytes(from, caret);
        caret = from;
      }
      break;
    case KEY_DELETE:
      // The caret keeps its offset, because the text after it closes up to it.
      if (caret < len) remove_bytes(caret, next_boundary(g_focus.field, caret, len));
      break;
    case KEY_LEFT:
      if (caret > 0) caret = previous_boundary(g_focus.field, caret);
      break;
    case KEY_RIGHT:
      if (caret < len) caret = next_boundary(g_focus.field, caret, len);
      break;
    case KEY_HOME: caret = 0; break;
    case KEY_END: caret = len; break;
  }
  g_focus.caret = caret;
}
