/*
 * Draws the game lobby and handles its clicks in the same pass: each section reads the shared
 * lobby, settings and input state, paints itself and acts at once if it was clicked.
 * draw_lobby_screen fixes the order, so later sections lie over earlier ones and a click used up
 * by one is gone for the next. The message panel shows either the lobby's log or the IRC log, with
 * one scroll position for both. Return, Tab and the wheel arrive through their own entry points
 * and work on the same chat input and scroll position.
 */
#include "ui/screens/lobby_screen.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "app/message_log.h"
#include "app/redraw.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "args/args_schema.h"
#include "args/args_state.h"
#include "irc/chat_commands.h"
#include "irc/irc_ops.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "platform/clock.h"
#include "platform/file_dialog.h"
#include "platform/files.h"
#include "platform/text_copy.h"
#include "ui/chat_inputs.h"
#include "ui/chat_view.h"
#include "ui/exe_field.h"
#include "ui/kit.h"
#include "ui/screens/args_editor.h"
#include "ui/screens/lobby_parts.h"
#include "ui/screens/lobby_rules.h"
#include "ui/text_entry.h"

namespace {
// Layout of the screen (window 900 x 620), window pixels.
constexpr struct {
  int banner_x = 12, banner_y = 6;
  int info_x = 12, info_y = 32;  // small font: clear of the rule at 48
  int exe_right = 888, exe_y = 29, exe_h = 18, browse_gap = 6;
  int badge_y = 7, badge_h = 22;
  int heading_x = 24, heading_y = 58;
  Box irc_toggle = {491, 58, 56, 22};
  Box chat = {20, 88, 527, 368};
  int args_heading_bottom = 467;
  int args_button_y = 448, args_button_w = 54, args_button_h = 18;
  Box args_field = {20, 468, 527, 26};
  Box chat_input = {20, 498, 527, 30};
} kLayout;

// Sizes the local buffers that take a prefix of the argument text and is also the capacity given
// to the focus, so it has to match the size of g_lobby.shared_args.
constexpr int kSharedArgsCapacity = 20480;

// The executable button's click: the path before the dialog, to compare once it closes.
char g_exe_before[260];
// Set from the click until the dialog is seen closed; while it is 0, g_exe_before has no meaning.
int g_exe_watch = 0;

Rgb pale_dim() { return colour_offset(theme_current().dim, 60, 120, 60); }

// A host shows the port from the lobby state, a client the one typed in the join form, which is
// text and goes through atoi.
void header() {
  const auto& L = kLayout;
  const Theme& t = theme_current();
  ui_text(g_app.font_large, L.banner_x, L.banner_y, t.ok, "// Talvex Launcher");
  char info[160];
  if (g_lobby.hosting) {
    snprintf(info, sizeof info, "%s  player: %-12s  %s port: %d", "[ HOSTING ]",
             g_settings.player_name, "lobby", g_lobby.lobby_port);
  } else {
    snprintf(info, sizeof info, "%s  player: %-12s  %s port: %d", "[ CLIENT ]",
             g_settings.player_name, "host", atoi(g_settings.join_lobby_port));
  }
  ui_text(g_app.font_small, L.info_x, L.info_y, t.accent, info);
  ui_line(12, 48, 888, 48, t.dim);
}

// Laid out from the right: the label's width sets the left edge of the first button, and BROWSE is
// placed to the left of that, so a longer file name pushes both to the left. Either one opens the
// same dialog.
void executable_button() {
  const auto& L = kLayout;
  const Theme& t = theme_current();
  const char* path = g_settings.exe_path;
  const char* base = path;
  for (const char* p = path; *p; p++) {
    if (*p == '/' || *p == '\\') base = p + 1;
  }
  char label[300];
  // The question mark covers an empty path and also one that ends in a separator, where no file
  // name is left.
  snprintf(label, sizeof label, "[ PORT: %s ]", base[0] ? base : "?");
  int w = ui_text_width(g_app.font_small, label) + 14;
  int x = L.exe_right - w;
  bool hovered = ui_hovered(x, L.exe_y, w, L.exe_h);
  ui_fill_rect(x, L.exe_y, w, L.exe_h, Rgb{6, 10, 6});
  ui_draw_rect(x, L.exe_y, w, L.exe_h, hovered ? t.accent : colour_dimmed_text());
  ui_text(g_app.font_small, x + 7, L.exe_y + (L.exe_h - ui_font_height(g_app.font_small)) / 2,
          colour_dimmed_text(), label);
  // The same dialog under the name players look for, so that a missing game is fixed
  // without leaving the lobby.
  const char* browse = "[ BROWSE ]";
  int bw = ui_text_width(g_app.font_small, browse) + 14;
  int bx = x - L.browse_gap - bw;
  bool browse_hovered = ui_hovered(bx, L.exe_y, bw, L.exe_h);
  // Looked up at each draw, so the red goes at the next draw after the file is in place.
  bool missing = !file_exists(g_settings.exe_path);
  Rgb edge = browse_hovered ? t.accent : (missing ? t.error : colour_dimmed_text());
  ui_fill_rect(bx, L.exe_y, bw, L.exe_h, Rgb{6, 10, 6});
  ui_draw_rect(bx, L.exe_y, bw, L.exe_h, edge);
  ui_text(g_app.font_small, bx + 7, L.exe_y + (L.exe_h - ui_font_height(g_app.font_small)) / 2,
          missing ? t.error : colour_dimmed_text(), browse);
  if ((hovered || browse_hovered) && g_app.clicked) {
    // Used up here so that no section drawn later reacts to the same click.
    g_app.clicked = 0;
    text_copy(g_exe_before, sizeof g_exe_before, g_settings.exe_path);
    g_exe_watch = 1;
    browse_executable();
  }
  // The dialog answers in a later frame; the switch follows once it has closed.
  if (g_exe_watch && !file_dialog_open()) {
    // Reset before the switch, so one dialog leads to one switch at most. A cancelled dialog, or
    // the same file chosen again, leaves the paths equal and switches nothing.
    g_exe_watch = 0;
    if (strcmp(g_exe_before, g_settings.exe_path) != 0) switch_executable();
  }
}

void game_mode_badge() {
  if (!g_lobby.game_mode[0]) return;
  const auto& L = kLayout;
  char text[256];
  if (schema_has_custom_title()) {
    snprintf(text, sizeof text, "%s  >> MODE: %s <<", g_args_schema.title, g_lobby.game_mode);
  } else {
    snprintf(text, sizeof text, ">> MODE: %s <<", g_lobby.game_mode);
  }
  int w = ui_text_width(g_app.font_small, text) + 24;
  int after_banner = ui_text_width(g_app.font_large, "// Talvex Launcher") + 26;
  int centred = (900 - w) / 2;
  // Centred in the window unless that would run into the banner. A badge of 300 pixels goes to
  // 300; if the banner ends at 340 with its margin, it starts at 340 instead.
  int x = after_banner > centred ? after_banner : centred;
  // v swings between 0 and 1 about every 1.6 seconds. That moves red from 150 to 255, green from
  // 105 to 185 and blue from 20 to 50, so each stays within a byte.
  double v = 0.5 * std::sin(0.004 * static_cast<double>(clock_ms())) + 0.5;
  Rgb pulse = {static_cast<uint8_t>(150 + 105 * v), static_cast<uint8_t>(105 + 80 * v),
               static_cast<uint8_t>(20 + 30 * v)};
  ui_draw_rect(x, L.badge_y, w, L.badge_h, pulse);
  ui_text(g_app.font_small, x + 12, 10, pulse, text);
  // The pulse is the one thing here that moves on its own; ten steps a second keep it
  // smooth enough without drawing every frame.
  static uint32_t last_step = 0;
  // The unsigned difference stays right when the millisecond clock wraps.
  if (clock_ms() - last_step >= 100) {
    last_step = clock_ms();
    redraw_request();
  }
}

void chat_panel() {
  const auto& L = kLayout;
  const Theme& t = theme_current();
  ui_panel(12, 50, 543, 486);
  ui_text(g_app.font_small, L.heading_x, L.heading_y, t.accent,
          g_show_irc_channel ? "// CHANNEL [IRC #TalvexLauncher]" : "// CHANNEL");
  if (irc_in_channel()) {
    const Box& b = L.irc_toggle;
    if (ui_small_button(b.x, b.y, b.w, b.h, g_show_irc_channel ? "[ON]IRC" : "IRC", 1)) {
      g_show_irc_channel = !g_show_irc_channel;
      // Selections and the scroll position refer to lines of the log shown until now, so they are
      // dropped on the switch. The scroll position of chat_log serves both logs, so there is only
      // one to reset.
      chat_log.selection = LineSelection();
      irc_log.selection = LineSelection();
      chat_log.scroll_back = 0;
    }
  } else {
    // Outside the channel there is no toggle to go back with, so the panel returns to the lobby's
    // log by itself.
    g_show_irc_channel = 0;
  }
  MessageLog* shown = g_show_irc_channel ? &irc_log : &chat_log;
  // Scrolled back, the marker takes the view's top row; the lines start below it.
  int marker_h = chat_log.scroll_back > 0 ? ui_font_height(g_app.font_small) + 2 : 0;
  chat_view_draw(shown, ChatRect{L.chat.x, L.chat.y + marker_h, L.chat.w, L.chat.h - marker_h},
                 g_app.font_ui, chat_log.scroll_back);
  if (chat_log.scroll_back > 0) {
    char text[48];
    snprintf(text, sizeof text, "^ scroll: %d lines ^", chat_log.scroll_back);
    int x = L.chat.x + (L.chat.w - ui_text_width(g_app.font_small, text)) / 2;
    ui_text(g_app.font_small, x, L.chat.y, pale_dim(), text);
  }
}

// An editor button of the shared-arguments block; 1 when clicked while enabled.
int args_button(int x, const char* label, int enabled) {
  const auto& L = kLayout;
  const Theme& t = theme_current();
  int y = L.args_button_y;
  int w = L.args_button_w;
  int h = L.args_button_h;
  bool hovered = enabled && ui_hovered(x, y, w, h);
  Rgb colour = !enabled ? kDisabledText : (hovered ? t.accent : t.error);
  ui_draw_rect(x, y, w, h, colour);
  int tx = x + (w - ui_text_width(g_app.font_small, label)) / 2;
  ui_text(g_app.font_small, tx, y + (h - ui_font_height(g_app.font_small)) / 2, colour, label);
  // draw_lobby_screen withholds clicks from an editor that was open when the frame began; this
  // test also covers one opened since by an earlier button.
  return hovered && g_app.clicked && !args_editor_open() ? 1 : 0;
}

// The argument 1 means the player's own parameters and 0 the shared ones. A client has only its
// own, so its [OPEN] and [CLR] act on those; for a host the same two buttons act on the shared
// set, and [USER] opens its own. The positions step by 58: a width of 54 and a gap of 4.
void args_buttons() {
  int has_entries = g_args_schema.count > 0;
  if (args_button(493, "[JSON]", 1)) browse_schema();
  if (!g_lobby.hosting) {
    if (args_button(435, "[OPEN]", has_entries)) open_args_editor(1);
    if (args_button(377, "[CLR]", 1)) {
      clear_params(1);
      status_set("%s", "Cleared your personal (USER) params");
    }
    return;
  }
  if (args_button(435, "[OPEN]", has_entries)) open_args_editor(0);
  if (args_button(377, "[CLR]", 1)) {
    clear_params(0);
    status_set("%s", "Cleared host shared args");
  }
  if (args_button(319, "[USER]", has_entries)) open_args_editor(1);
}

void args_field_read_only() {
  const Box& b = kLayout.args_field;
  ui_fill_rect(b.x, b.y, b.w, b.h, Rgb{0, 6, 0});
  ui_draw_rect(b.x, b.y, b.w, b.h, theme_current().error);
  const char* text = g_lobby.shared_args[0] ? g_lobby.shared_args : "(host has not set any args)";
  ui_clip_push(Box{b.x + 6, b.y, b.w - 12, b.h});
  ui_text(g_app.font_ui, b.x + 6, b.y + (b.h - ui_font_height(g_app.font_ui)) / 2, pale_dim(), text);
  ui_clip_pop();
  // The lock can arrive while the player is typing here. Without dropping the focus, the keys
  // would go on changing a text that is now the host's.
  if (g_focus.field == g_lobby.shared_args) focus_drop();
}

// The byte offset of the character boundary nearest to rel pixels into the text.
int caret_near(const char* text, int rel) {
  // Each prefix is measured from the start of the text, not summed up by character, so the widths
  // match what ui_text draws. The text must be shorter than this buffer, which also takes the
  // terminator.
  char prefix[kSharedArgsCapacity];
  int len = static_cast<int>(strlen(text));
  int prev = 0;
  int prev_w = 0;
  for (int i = 0; i <= len; i++) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character. Skipping them keeps the caret from
    // landing inside one: in a two-byte letter at offset 0 the boundaries are 0 and 2.
    if (i < len && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    memcpy(prefix, text, static_cast<size_t>(i));
    prefix[i] = '\0';
    int w = ui_text_width(g_app.font_small, prefix);
    // The first boundary at or past the point competes with the one before it. With boundaries at
    // 10 and 18 pixels, 13 goes back to 10, while 14 is a tie and goes on to 18. A point left of
    // the text gives offset 0, one beyond its end the full length.
    if (w >= rel) return i > 0 && rel - prev_w < w - rel ? prev : i;
    prev = i;
    prev_w = w;
  }
  return len;
}

// One long line that scrolls sideways with the caret while it has the focus; without the focus it
// shows its beginning.
void args_field_editable() {
  const Box& b = kLayout.args_field;
  const Theme& t = theme_current();
  TTF_Font* font = g_app.font_small;
  bool focused = g_focus.field == g_lobby.shared_args;
  ui_fill_rect(b.x, b.y, b.w, b.h, kFieldFill);
  ui_draw_rect(b.x, b.y, b.w, b.h, t.error);
  int x0 = b.x + 6;
  int inner_w = b.w - 12;
  int font_h = ui_font_height(font);
  int ty = b.y + (b.h - font_h) / 2;
  int shift = 0;
  if (focused) {
    char before[kSharedArgsCapacity];
    int caret = g_focus.caret;
    int len = static_cast<int>(strlen(g_lobby.shared_args));
    // The caret is stored apart from the text, which may have become shorter since; it is clamped
    // because it serves as a copy length below.
    caret = caret < 0 ? 0 : (caret > len ? len : caret);
    memcpy(before, g_lobby.shared_args, static_cast<size_t>(caret));
    before[caret] = '\0';
    int caret_w = ui_text_width(font, before);
    // The field shows 527 - 12 = 515 pixels. A caret at 600 shifts the text by 600 - 511 = 89,
    // which leaves it 4 pixels before the right edge.
    if (caret_w > inner_w - 4) shift = caret_w - (inner_w - 4);
    if ((clock_ms() / 500) % 2 == 1) {
      ui_caret(x0 + caret_w - shift, ty, ty + font_h, t.text);
    }
    static uint32_t blink_phase = 0;
    // The caret shows in every other half second, so a redraw is requested when the half second
    // changes, not at each frame.
    if (clock_ms() / 500 != blink_phase) {
      blink_phase = clock_ms() / 500;
      redraw_request();
    }
  }
  ui_clip_push(Box{x0, b.y, inner_w, b.h});
  ui_text(font, x0 - shift, ty, t.error, g_lobby.shared_args);
  ui_clip_pop();
  ui_field_hint(b.x, b.y, b.w, b.h, font, g_lobby.shared_args,
                g_lobby.hosting ? "game arguments for all players, e.g. -c 1 -l 3"
                                : "your own game arguments, e.g. -c 1 -l 3");
  if (ui_hovered(b.x, b.y, b.w, b.h) && g_app.clicked) {
    g_focus.field = g_lobby.shared_args;
    g_focus.capacity = kSharedArgsCapacity;
    g_focus.selected = 0;
    // Adding the shift turns the mouse position into a distance within the whole text: with x0 at
    // 26 and a shift of 89, a click at 126 lies 189 pixels in.
    g_focus.caret = caret_near(g_lobby.shared_args, g_app.mouse_x - (x0 - shift));
  }
}

void shared_args_block() {
  const auto& L = kLayout;
  const char* heading = args_heading(g_lobby.hosting, g_lobby.args_locked);
  ui_text(g_app.font_small, 20, L.args_heading_bottom - ui_font_height(g_app.font_small),
          theme_current().error, heading);
  // The buttons run before the field, so what a click on them changes is already in the text drawn
  // below.
  args_buttons();
  if (args_read_only(g_lobby.hosting, g_lobby.args_locked)) {
    args_field_read_only();
  } else {
    args_field_editable();
  }
  ui_line(20, 494, 547, 494, theme_current().dim);
  const Box& c = L.chat_input;
  ui_text_field(c.x, c.y, c.w, c.h, nullptr, g_lobby_chat_input, kChatInputSize, 0);
  ui_field_hint(c.x, c.y, c.w, c.h, g_app.font_ui, g_lobby_chat_input,
                g_show_irc_channel ? "chat to the IRC channel: type, Return sends"
                                   : "chat to the players here: type, Return sends");
}
}  // namespace

// The log on show decides where the line goes, read at the moment of sending. The lambda captures
// nothing, since both names in it are globals.
void lobby_screen_return() {
  chat_input_return(g_lobby_chat_input,
                    [] { lobby_chat_submit(g_lobby_chat_input, g_show_irc_channel); });
}

void lobby_screen_tab() { chat_input_focus(g_lobby_chat_input); }

// Scrolls chat_log even while the IRC log is shown, because chat_panel takes the position for
// either log from there.
void lobby_screen_wheel(int dy) { chat_view_scroll(&chat_log, dy); }

void draw_lobby_screen() {
  // Under the arguments editor nothing reacts; the editor gets the click back.
  int under_editor = args_editor_open() || bit_picker_open();
  int clicked = g_app.clicked;
  int right_clicked = g_app.right_clicked;
  // The sections read g_app themselves, so hiding the click means clearing it there for the length
  // of the pass.
  if (under_editor) g_app.clicked = g_app.right_clicked = 0;
  header();
  executable_button();
  game_mode_badge();
  chat_panel();
  shared_args_block();
  lobby_players_panel();
  lobby_info_panel();
  lobby_bottom_row();
  // Comes after the panels so that the menu lies over them.
  lobby_kick_menu();
  if (under_editor) {
    // The saved values go back before the editor is drawn, as it needs the click. under_editor
    // dates from the start of the frame, so an editor opened during this pass is first drawn in
    // the next frame and does not see the click that opened it.
    g_app.clicked = clicked;
    g_app.right_clicked = right_clicked;
    draw_args_editor();
  }
}
