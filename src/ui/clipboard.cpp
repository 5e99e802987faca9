// Select-all, copy, cut and paste through the system clipboard (SDL's, which is the
// X11 CLIPBOARD selection: other programs see what is copied here).
#include <SDL.h>

#include <cstring>
#include <string>

#include "app/message_log.h"
#include "app/status_line.h"
#include "ui/chat_inputs.h"
#include "ui/join_paste.h"
#include "ui/kit.h"
#include "ui/text_entry.h"

namespace {
const size_t kMaxPaste = 511;

// The null test comes first, so this may be asked while nothing has the focus.
bool focused_with_text() { return g_focus.field && g_focus.field[0]; }

bool has_selected_lines(const MessageLog& log) {
  return log.selection.first >= 0 && log.selection.last >= 0;
}

void copy_log_lines(const MessageLog& log, const char* kind) {
  int first = log.selection.first;
  int last = log.selection.last;
  // The selection is kept as row indexes, so its end is held to the log's last row before any row
  // is read.
  int end = last < log.count - 1 ? last : log.count - 1;
  if (log.count > 0 && first <= end) {
    std::string joined;
    for (int i = first; i <= end; ++i) {
      // The break goes between rows only: three rows are joined by two breaks, with none after the
      // last.
      if (i > first) joined += "\r\n";
      joined += log.row(i);
    }
    clipboard_put_native(joined.c_str());
  }
  status_set("COPIED %d %s LINE(S)", last - first + 1, kind);
}

void copy_field() {
  if (!focused_with_text()) return;
  clipboard_put_native(g_focus.field);
  status_set("%s", "COPIED TO CLIPBOARD");
}

// The first line of the clipboard text, without control bytes or bytes the field
// refuses, at most 511 bytes and never half a character.
std::string paste_text(const char* clip) {
  std::string kept;
  // The walk ends at the first line break, before any filtering: "ab\ncd" keeps "ab", and text
  // that begins with a break keeps nothing, so the paste inserts nothing.
  for (const char* p = clip; *p && *p != '\r' && *p != '\n'; ++p) {
    unsigned char b = static_cast<unsigned char>(*p);
    if (b < 32 || b == 127 || !field_accepts(b)) continue;
    kept.push_back(*p);
  }
  kept.resize(utf8_cut(kept.c_str(), kMaxPaste));
  return kept;
}
}  // namespace

void clipboard_put_native(const char* text) { SDL_SetClipboardText(text); }

// SDL hands over a buffer the caller must free, so the text is copied out first. No text and a
// failed read both come back as an empty string.
std::string clipboard_read() {
  if (!SDL_HasClipboardText()) return std::string();
  char* clip = SDL_GetClipboardText();
  if (!clip) return std::string();
  std::string text(clip);
  SDL_free(clip);
  return text;
}

// The selected flag stands for the whole field; there is no partial range. clip_paste reads it to
// replace the content instead of inserting at the caret.
void clip_select_all() {
  if (!focused_with_text()) return;
  clipboard_put_native(g_focus.field);
  g_focus.selected = 1;
  status_set("%s", "FIELD SELECTED \xE2\x80\x94 type to replace");
}

void clip_cut() {
  if (focused_with_text()) {
    // Copying must come before the clearing, which ends the string in the same buffer.
    clipboard_put_native(g_focus.field);
    g_focus.field[0] = 0;
    g_focus.caret = 0;
    status_set("%s", "CUT TO CLIPBOARD");
  }
  g_focus.selected = 0;
}

// Selected log lines win over the focused field. In the lobby the IRC selection counts only while
// its panel is shown; without one, a chat log selection is tried before the field.
void clip_copy() {
  if (g_app.screen == LOBBY) {
    if (g_show_irc_channel && has_selected_lines(irc_log)) {
      copy_log_lines(irc_log, "IRC");
    } else if (has_selected_lines(chat_log)) {
      copy_log_lines(chat_log, "CHAT");
    } else {
      copy_field();
    }
  } else if (g_app.screen == IRC_LOBBY && has_selected_lines(irc_log)) {
    copy_log_lines(irc_log, "IRC");
  } else {
    copy_field();
  }
}

void clip_paste() {
  if (!g_focus.field) return;
  if (g_focus.selected) {
    // The caret goes back to 0 together with the text, since its old offset would lie past the end
    // of the emptied field.
    g_focus.field[0] = 0;
    g_focus.caret = 0;
    g_focus.selected = 0;
  }
  std::string clip = clipboard_read();
  if (clip.empty()) {
    status_set("%s", "CLIPBOARD IS EMPTY");
    return;
  }
  // The join address gets the whole clipboard text, not the filtered first line that other fields
  // receive.
  if (join_address_focused()) {
    join_paste_endpoint(clip.c_str());
    return;
  }
  std::string kept = paste_text(clip.c_str());
  if (!kept.empty()) text_insert(kept.c_str());
}
