// The arguments editor: a modal form over the game lobby that lists the schema's entries
// of one kind, with a checkbox per switch and a value field per text entry. Its choices
// are stored in the schema's entries themselves; APPLY composes them into the argument
// text of that kind.
#include "ui/screens/args_editor.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "args/args_schema.h"
#include "args/args_state.h"
#include "app/status_line.h"
#include "lobby/player_table.h"
#include "platform/text_copy.h"
#include "ui/kit.h"
#include "ui/screens/bit_picker.h"
#include "ui/text_entry.h"
#include "ui/value_field.h"

namespace {
int editor_open = 0;
int editor_personal = 0;
int editor_scroll = 0;
// While set, the picker is drawn in place of the form; editor_open stays set, so closing the
// picker brings the form back.
int bits_open = 0;
int bits_entry = -1;

// Layout, window coordinates.
const Box kBox = {18, 43, 864, 534};
const int kTitleX = 34, kTitleY = 55, kSubtitleY = 81;
const Box kList = {30, 113, 840, 400};
const int kEmptyX = 42, kEmptyY = 125;
const int kRowsShown = 8;
// The eighth row starts at 131 + 7 * 50 = 481 and its value field ends at 481 + 10 + 22 = 513, the
// list's bottom edge. Changing the step or the row count means changing kList too.
const int kFirstRowY = 131, kRowStep = 50;
const int kCheckX = 42, kCheckSize = 18, kTickInset = 4, kTickSize = 10;
const int kSwitchLabelX = 68, kPrefixRight = 836;  // clear of the scroll buttons at 842
const int kTextLabelX = 42;
const Box kValueField = {250, 10, 120, 22};  // y relative to the row's base line
const int kBesideX = 382, kBesideDy = 13;
const Box kBitsButton = {382, 10, 84, 22};  // y relative to the row's base line
const Box kScrollUp = {842, 117, 24, 18};
const Box kScrollDown = {842, 491, 24, 18};
const Box kApply = {34, 527, 130, 32};
const Box kClear = {385, 527, 130, 32};
const Box kCancel = {736, 527, 130, 32};
const int kHintX = 34, kHintY = 561;
const Rgb kBoxFill = {0, 12, 0};
const Rgb kListFill = {4, 8, 4};
const int kDarkenAlpha = 180;
// Given to ui_value_field as the room in entry.value, so it must not exceed that array's size.
const int kValueCapacity = 128;

bool listed(const ArgEntry& entry) {
  return args_entry_is_personal(&entry) == (editor_personal != 0);
}

int listed_count() {
  int n = 0;
  for (int i = 0; i < g_args_schema.count; ++i) n += listed(g_args_schema.entries[i]) ? 1 : 0;
  return n;
}

void clamp_scroll(int count) {
  // Eleven listed entries allow a top of 3. The wheel and the "v" button move editor_scroll
  // without an upper limit and rely on this running before the next rows are drawn.
  int top = count - kRowsShown > 0 ? count - kRowsShown : 0;
  if (editor_scroll > top) editor_scroll = top;
  if (editor_scroll < 0) editor_scroll = 0;
}

void draw_switch_row(ArgEntry& entry, int y) {
  const Theme& t = theme_current();
  bool hovered = ui_hovered(kCheckX, y, kCheckSize, kCheckSize);
  ui_draw_rect(kCheckX, y, kCheckSize, kCheckSize, hovered ? t.accent : colour_field_label());
  if (entry.enabled) {
    ui_fill_rect(kCheckX + kTickInset, y + kTickInset, kTickSize, kTickSize, t.ok);
  }
  int prefix_w = ui_text_width(g_app.font_ui, entry.prefix);
  // ui_cut_to_width shortens the buffer it is given, so it works on a copy and the schema's label
  // stays whole.
  char label[sizeof entry.label];
  text_copy(label, sizeof label, entry.label);
  // The label gets what the right-aligned prefix leaves: a prefix 100 wide leaves 836 - 100 - 12 -
  // 68 = 656 pixels.
  ui_cut_to_width(g_app.font_ui, label, sizeof label, kPrefixRight - prefix_w - 12 - kSwitchLabelX);
  ui_text(g_app.font_ui, kSwitchLabelX, y + 2, t.ok, label);
  ui_text(g_app.font_ui, kPrefixRight - prefix_w, y + 2, colour_field_label(), entry.prefix);
  // Toggled after the tick is drawn, so the box shows the new state on the next frame.
  if (hovered && g_app.clicked) entry.enabled = entry.enabled ? 0 : 1;
}

// "= label" of the option the value names, "= ?" for a value no option names.
void draw_chosen_option(const ArgEntry& entry, int y) {
  if (entry.value[0] == '\0') return;
  const char* label = "?";
  for (int k = 0; k < entry.option_count; ++k) {
    if (std::strcmp(entry.options[k].value, entry.value) == 0) {
      // A matching option with an empty label also stays "?".
      if (entry.options[k].label[0]) label = entry.options[k].label;
      break;
    }
  }
  char shown[80];
  std::snprintf(shown, sizeof shown, "= %s", label);
  ui_cut_to_width(g_app.font_ui, shown, sizeof shown, kList.x + kList.w - 8 - kBesideX);
  ui_text(g_app.font_ui, kBesideX, y + kBesideDy, theme_current().text, shown);
}

// index is the entry's place in the whole schema, not its row in the list, because open_bit_picker
// looks it up there.
void draw_text_row(ArgEntry& entry, int index, int y) {
  const Theme& t = theme_current();
  ui_text(g_app.font_ui, kTextLabelX, y - 10, t.text, entry.label);
  ui_text(g_app.font_ui, kTextLabelX, y + 14, colour_field_label(), entry.prefix);
  ui_value_field(kValueField.x, y + kValueField.y, kValueField.w, kValueField.h, entry.value,
                 kValueCapacity);
  if (entry.option_count <= 0) return;
  if (!entry.bitfield) {
    draw_chosen_option(entry, y);
  } else if (ui_button(kBitsButton.x, y + kBitsButton.y, kBitsButton.w, kBitsButton.h,
                       "[ BITS ]", 1)) {
    open_bit_picker(index);
  }
}

void draw_rows() {
  ui_clip_push(kList);
  int position = 0;
  int row = 0;
  for (int i = 0; i < g_args_schema.count && row < kRowsShown; ++i) {
    ArgEntry& entry = g_args_schema.entries[i];
    if (!listed(entry)) continue;
    // position counts the listed entries passed so far and row the ones drawn. With editor_scroll
    // 2 the first two listed entries are skipped, and the third lands on row 0.
    if (position++ < editor_scroll) continue;
    int y = kFirstRowY + kRowStep * row++;
    if (entry.is_text) {
      draw_text_row(entry, i, y);
    } else {
      draw_switch_row(entry, y);
    }
  }
  ui_clip_pop();
}

void draw_scroll_buttons(int count) {
  if (count <= kRowsShown) return;
  if (ui_button(kScrollUp.x, kScrollUp.y, kScrollUp.w, kScrollUp.h, "^", 1)) --editor_scroll;
  if (ui_button(kScrollDown.x, kScrollDown.y, kScrollDown.w, kScrollDown.h, "v", 1)) {
    ++editor_scroll;
  }
}

void close_editor() {
  editor_open = 0;
  // Without this, typing could still go to a value field that is no longer shown. The kind and the
  // scroll position are kept for args_editor_show.
  focus_drop();
}

void draw_actions() {
  if (ui_button(kApply.x, kApply.y, kApply.w, kApply.h, "[ APPLY ]", 1)) {
    apply_args(editor_personal);
    close_editor();
  }
  if (ui_button(kClear.x, kClear.y, kClear.w, kClear.h, "[ CLEAR ]", 1)) {
    // Unlike APPLY, this leaves the form open.
    clear_params(editor_personal);
    status_set("Cleared %s params", editor_personal ? "USER CONFIG" : "host");
  }
  if (ui_button(kCancel.x, kCancel.y, kCancel.w, kCancel.h, "[ CANCEL ]", 1)) close_editor();
  ui_text(g_app.font_small, kHintX, kHintY, colour_hint(),
          "ESC = cancel  |  enter values then APPLY  |  scroll with ^v");
}

void draw_form() {
  const Theme& t = theme_current();
  ui_darken(kDarkenAlpha);
  ui_cover(kBox.x, kBox.y, kBox.w, kBox.h, kBoxFill);
  ui_draw_rect(kBox.x, kBox.y, kBox.w, kBox.h, t.accent);
  ui_text(g_app.font_small, kTitleX, kTitleY, t.accent,
          editor_personal ? "USER CONFIG (your own args)" : g_args_schema.title);
  ui_text(g_app.font_ui, kTitleX, kSubtitleY, t.text,
          editor_personal ? "// personal params (type:client) - only your game, before -net"
                          : "// shared host args (type:all/host) - sent to all peers");
  ui_fill_rect(kList.x, kList.y, kList.w, kList.h, kListFill);
  ui_draw_rect(kList.x, kList.y, kList.w, kList.h, t.dim);
  // An empty schema ends the drawing here, before the scroll and action buttons, so the form is
  // left with Escape.
  if (g_args_schema.count == 0) {
    ui_text(g_app.font_ui, kEmptyX, kEmptyY, colour_hint(),
            "(no entries \xE2\x80\x94 JSON parse failed or empty schema)");
  }
  int count = listed_count();
  // Has to come before draw_rows: the count can shrink when the kind or the schema changes, and a
  // stale offset would skip past the last entries.
  clamp_scroll(count);
  draw_rows();
  draw_scroll_buttons(count);
  draw_actions();
}
}  // namespace

bool args_editor_open() { return editor_open != 0; }
int args_editor_personal() { return editor_personal; }
int args_editor_scroll() { return editor_scroll; }
bool bit_picker_open() { return bits_open != 0; }
int bit_picker_entry() { return bits_entry; }

void open_args_editor(int personal) {
  args_editor_show(personal);
  editor_scroll = 0;
}

void args_editor_show(int personal) {
  // editor_scroll is left as it was; if the new list is shorter, clamp_scroll corrects it at the
  // next draw.
  editor_open = 1;
  editor_personal = personal;
}

void open_bit_picker(int entry) {
  // The index is not checked here; draw_bit_picker closes the picker when it is outside the
  // schema.
  bits_open = 1;
  bits_entry = entry;
}

void bit_picker_close() { bits_open = 0; }

void args_editor_reset() {
  editor_open = editor_personal = editor_scroll = bits_open = 0;
  bits_entry = -1;
}

bool args_editor_escape() {
  // One layer per press: with the picker open the form beneath survives and needs a second Escape.
  if (bits_open) {
    bits_open = 0;
  } else if (editor_open) {
    close_editor();
  } else {
    return false;
  }
  return true;
}

bool args_editor_wheel(int dy) {
  if (!editor_open) return false;
  // Just the lower end is held here; the upper one needs the number of listed entries and is left
  // to clamp_scroll.
  editor_scroll = editor_scroll - dy < 0 ? 0 : editor_scroll - dy;
  return true;
}

void draw_args_editor() {
  // A client never edits the shared arguments: those are the host's.
  if (!g_lobby.hosting) editor_personal = 1;
  // One or the other, never both, so a click in the picker cannot also reach the form's widgets.
  if (bits_open) {
    draw_bit_picker();
  } else {
    draw_form();
  }
}
