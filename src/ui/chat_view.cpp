// Wrapping is recomputed for the lines on screen only: the walk from the newest line
// stops as soon as the view is full, so a frame costs the same with 20 stored lines as
// with a full log.
#include "ui/chat_view.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstring>

namespace {
constexpr int kNickMax = 23;
constexpr int kRowMaxBytes = kChatWrapRowBytes - 1;

// A stored line of the "<nick> message" form split into its parts.
struct ChatLineParts {
  bool chat;
  char nick[kNickMax + 1];
  const char* body;
};

// Characters no nick or player name holds; a bracketed text with one of them (a server
// line quoting "<https://...>", a raw trace) is a plain line, not a chat line.
bool ends_nick(char c) { return strchr(" <:/!@.", c) != nullptr; }

ChatLineParts chat_line_parts(const char* line) {
  ChatLineParts parts = {false, {0}, line};
  if (line[0] != '<') return parts;
  const char* close = line + 1;
  while (*close && *close != '>' && !ends_nick(*close)) close++;
  if (*close != '>' || close == line + 1) return parts;
  int n = static_cast<int>(close - line - 1);
  if (n > kNickMax) return parts;
  memcpy(parts.nick, line + 1, static_cast<size_t>(n));
  parts.nick[n] = '\0';
  parts.body = close + 1;
  if (*parts.body == ' ') parts.body++;
  parts.chat = true;
  return parts;
}

// "<" without a closing ">" after at least one character.
bool is_open_bracket_line(const char* line) {
  if (line[0] != '<') return false;
  const char* close = strchr(line + 1, '>');
  return !close || close == line + 1;
}

int utf8_length(const char* p) {
  unsigned char lead = static_cast<unsigned char>(*p);
  int n = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
  for (int i = 1; i < n; i++) {
    if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return i;  // broken sequence
  }
  return n;
}

int prefix_width(TTF_Font* font, const char* nick) {
  char prefix[kNickMax + 3];
  snprintf(prefix, sizeof prefix, "<%s>", nick);
  return ui_text_width(font, prefix);
}

int body_width(TTF_Font* font, const char* nick, int width) {
  int w = width - prefix_width(font, nick) - 4;
  return w > 32 ? w : 32;
}

int row_height(TTF_Font* font) { return ui_font_height(font) + 2; }

// Bytes of row (whole characters, starts[] holding each one's offset) that stay within
// width as the row grows one character at a time. One shaping pass finds the spot and two
// measurements confirm it, where measuring every longer prefix would shape the row once
// per character, every frame, for every line on screen.
int fitting_bytes(TTF_Font* font, char* row, const int* starts, int chars, int len, int width) {
  auto prefix_fits = [&](int k) {  // the first k characters
    int end = k < chars ? starts[k] : len;
    char kept = row[end];
    row[end] = '\0';
    bool fits = ui_text_width(font, row) <= width;
    row[end] = kept;
    return fits;
  };
  int extent = 0, count = 0;
  if (TTF_MeasureUTF8(font, row, width + 1, &extent, &count) != 0) count = 0;
  if (count > chars) count = chars;
  while (count < chars && prefix_fits(count + 1)) count++;
  while (count > 0 && !prefix_fits(count)) count--;
  return count < chars ? starts[count] : len;
}

// One row from text at *p; moves *p past what the row took.
void wrap_one_row(TTF_Font* font, const char** p, int width, char* row) {
  const char* text = *p;
  static int starts[kRowMaxBytes];
  int chars = 0, len = 0;
  while (text[len]) {
    int clen = utf8_length(text + len);
    if (len + clen > kRowMaxBytes) break;
    starts[chars++] = len;
    len += clen;
  }
  memcpy(row, text, static_cast<size_t>(len));
  row[len] = '\0';
  int start = fitting_bytes(font, row, starts, chars, len, width);
  if (start == len) {  // the text ends, or the row is full of bytes, before it is too wide
    *p = text + len;
    return;
  }
  // The character at start made the row too wide.
  int index = 0;
  while (starts[index] != start) index++;
  int last_space = -1;  // a space at the row's first position does not count
  for (int k = 1; k <= index; k++) {
    if (row[starts[k]] == ' ') last_space = starts[k];
  }
  int cut;
  if (last_space >= 0) {
    cut = last_space;
  } else if (start > 0) {
    // The character that did not fit and the one before it start the next row; a row of
    // two keeps its first so that every row makes progress.
    int prev_start = index >= 1 ? starts[index - 1] : 0;
    cut = prev_start > 0 ? prev_start : start;
  } else {
    cut = index + 1 < chars ? starts[index + 1] : len;  // a lone character wider than the row
  }
  row[cut] = '\0';
  *p = text + cut;
}
}  // namespace

int chat_wrap(TTF_Font* font, const char* text, int width,
              char rows[kChatWrapRows][kChatWrapRowBytes]) {
  if (!font || !text || !*text || width < 1) return 0;
  int n = 0;
  const char* p = text;
  while (*p && n < kChatWrapRows) {
    wrap_one_row(font, &p, width, rows[n]);
    n++;
    if (*p == ' ') p++;
  }
  return n;
}

int chat_line_rows(const char* line, TTF_Font* font, int width) {
  static char rows[kChatWrapRows][kChatWrapRowBytes];
  ChatLineParts parts = chat_line_parts(line);
  int n = parts.chat ? chat_wrap(font, parts.body, body_width(font, parts.nick, width), rows)
                     : chat_wrap(font, line, width, rows);
  return n > 1 ? n : 1;
}

int chat_first_visible(const MessageLog* log, int visible_rows, int scroll_back, TTF_Font* font,
                       int width) {
  int target = visible_rows + scroll_back;
  int sum = 0;
  for (int i = log->count - 1; i >= 0; i--) {
    sum += chat_line_rows(log->row(i), font, width);
    if (sum < target) continue;
    if (sum == target || i == log->count - 1) return i;
    return scroll_back == 0 ? i + 1 : i;
  }
  return 0;
}

int chat_line_at(const MessageLog* log, ChatRect rect, TTF_Font* font, int scroll_back) {
  int mx = g_app.mouse_x;
  int my = g_app.mouse_y;
  if (mx < rect.x || mx >= rect.x + rect.w || my < rect.y || my >= rect.y + rect.h) return -1;
  int rh = row_height(font);
  int first = chat_first_visible(log, rect.h / rh, scroll_back, font, rect.w);
  int y = rect.y;
  for (int i = first; i < log->count; i++) {
    int band = chat_line_rows(log->row(i), font, rect.w) * rh;
    if (my >= y && my < y + band) return i;
    y += band;
    if (y >= rect.y + rect.h) break;
  }
  return -1;
}

Rgb name_colour(const char* name) {
  static const Rgb kColours[8] = {{80, 200, 255},  {255, 140, 60}, {120, 255, 120},
                                  {255, 105, 180}, {200, 160, 255}, {255, 230, 80},
                                  {60, 255, 220},  {255, 90, 90}};
  if (!name || !*name) return kColours[5];
  uint32_t hash = 5381;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; p++) {
    hash = (hash * 33u) ^ *p;
  }
  return kColours[hash & 7u];
}

namespace {
Rgb line_colour(const char* line) {
  const Theme& t = theme_current();
  if (strncmp(line, "***", 3) == 0) return t.accent;
  if (strncmp(line, "--", 2) == 0) return colour_dimmed_text();
  if (strncmp(line, "!!", 2) == 0) return t.error;
  if (is_open_bracket_line(line)) return t.cyan;
  return t.ok;
}

// Draws wrapped rows from top while they fit whole in the view: a row cut by the view's
// edge would reach into whatever lies below it.
void draw_rows(TTF_Font* font, char rows[kChatWrapRows][kChatWrapRowBytes], int n, int x, int y,
               int bottom, Rgb colour) {
  int rh = row_height(font);
  for (int r = 0; r < n && y + (r + 1) * rh <= bottom; r++) ui_text(font, x, y + r * rh, colour, rows[r]);
}

// One stored line at y; false when drawing must stop.
bool draw_line(const char* line, ChatRect rect, TTF_Font* font, int y) {
  static char rows[kChatWrapRows][kChatWrapRowBytes];
  int rh = row_height(font);
  int bottom = rect.y + rect.h;
  ChatLineParts parts = chat_line_parts(line);
  if (!parts.chat) {
    int n = chat_wrap(font, line, rect.w, rows);
    draw_rows(font, rows, n, rect.x, y, bottom, line_colour(line));
    return true;
  }
  if (y + rh > bottom) return false;
  char prefix[kNickMax + 3];
  snprintf(prefix, sizeof prefix, "<%s>", parts.nick);
  int pw = ui_text(font, rect.x, y, name_colour(parts.nick), prefix);
  if (pw == 0) pw = ui_text_width(font, prefix);
  int n = chat_wrap(font, parts.body, body_width(font, parts.nick, rect.w), rows);
  draw_rows(font, rows, n, rect.x + pw + 4, y, bottom, theme_current().ok);
  return true;
}

}  // namespace

void chat_selection_update(MessageLog* log, ChatRect rect, TTF_Font* font, int scroll_back,
                           int left_held) {
  LineSelection& sel = log->selection;
  bool inside = g_app.mouse_x >= rect.x && g_app.mouse_x < rect.x + rect.w &&
                g_app.mouse_y >= rect.y && g_app.mouse_y < rect.y + rect.h;
  if (g_app.clicked && inside) {
    int line = chat_line_at(log, rect, font, scroll_back);
    if (line < 0) {
      sel = LineSelection();
    } else {
      sel.first = sel.last = sel.anchor = line;
      sel.dragging = 1;
    }
    return;
  }
  if (!left_held) {
    sel.dragging = 0;
  } else if (sel.dragging) {
    int line = chat_line_at(log, rect, font, scroll_back);
    if (line >= 0) {
      sel.first = line < sel.anchor ? line : sel.anchor;
      sel.last = line > sel.anchor ? line : sel.anchor;
    }
  }
}

void chat_view_draw(MessageLog* log, ChatRect rect, TTF_Font* font, int scroll_back) {
  if (!font) return;
  ui_clip_push(Box{rect.x, rect.y, rect.w, rect.h});
  int rh = row_height(font);
  int first = chat_first_visible(log, rect.h / rh, scroll_back, font, rect.w);
  int y = rect.y;
  const Theme& t = theme_current();
  Rgb selected = {static_cast<uint8_t>(t.accent.r / 4), static_cast<uint8_t>(t.accent.g / 4),
                  static_cast<uint8_t>(t.accent.b / 4)};
  for (int i = first; i < log->count && y < rect.y + rect.h; i++) {
    const char* line = log->row(i);
    int rows = chat_line_rows(line, font, rect.w);
    const LineSelection& sel = log->selection;
    if (sel.first >= 0 && i >= sel.first && i <= sel.last) {
      ui_fill_rect(rect.x - 2, y - 1, rect.w + 4, rows * rh, selected);
    }
    if (!draw_line(line, rect, font, y)) break;
    y += rows * rh;
  }
  ui_clip_pop();
  int held = (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0;
  chat_selection_update(log, rect, font, scroll_back, held);
}

void chat_view_scroll(MessageLog* log, int dy) {
  int back = log->scroll_back + dy;
  log->scroll_back = back < 0 ? 0 : (back > log->count ? log->count : back);
}
