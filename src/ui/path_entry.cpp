/*
 * Runs a modal path prompt whose whole state is the one g_entry record: opening it resets the
 * record, lists the folder into choices and gives the path field the text focus. Each frame needs
 * path_entry_take_click before the screen beneath is drawn and path_entry_draw after it, so that
 * the click is parked in g_entry and handed back for the entry's own widgets. Return and PICK meet
 * in pick, list clicks go through choose, and both may lead to enter_folder, which lists afresh.
 * The answer callback runs after the entry has closed.
 */
#include "ui/path_entry.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/ascii_text.h"
#include "app/redraw.h"
#include "platform/dir_list.h"
#include "platform/file_store.h"
#include "platform/files.h"
#include "platform/text_copy.h"
#include "ui/kit.h"
#include "ui/text_entry.h"

namespace {
constexpr struct {
  Box panel = {90, 110, 720, 400};
  Box field = {110, 170, 680, 30};
  Box list = {110, 236, 680, 220};
  // The buttons end at x 420; the scroll range text is right-aligned at y 460, so it shares this
  // strip with them.
  Box pick = {110, 466, 150, 30};
  Box cancel = {270, 466, 150, 30};
} kLayout;
constexpr int kRowHeight = 22;
constexpr int kRows = 10;  // kLayout.list.h / kRowHeight

// A choice of the list: a folder to open (its name ends in "/", ".." leads up) or a file.
struct Choice {
  std::string name;
  bool folder;
};

struct Entry {
  bool open = false;
  // May be null; pick then just closes the entry.
  PathEntryAnswer answer = nullptr;
  char title[128] = "";
  char folder[260] = "";
  // The address of this buffer also serves as the field's identity: g_focus.field is compared with
  // it to see whether the entry holds the focus.
  char path[260] = "";
  bool pick_folder = false;
  // The request's pointer is kept, not a copy of the text, and list_folder reads it again for each
  // folder opened, so the string must stay valid while the entry is open.
  const char* pattern = nullptr;
  int all_files = 0;
  std::vector<Choice> choices;
  int scroll = 0;
  int clicked = 0;  // the click taken from the screen this frame
};
Entry g_entry;

bool is_separator(char c) { return c == '/' || c == '\\'; }

// The folder's choices: ".." unless it is a root, its folders, then (choosing a file) the
// files the request offers.
void list_folder() {
  g_entry.choices.clear();
  g_entry.scroll = 0;
  char parent[260];
  // Written with "/" like the other folders, because choose recognises the way up by exactly
  // "../". At a root path_parent fails and the row is left out.
  if (path_parent(g_entry.folder, parent, sizeof parent)) g_entry.choices.push_back({"../", true});
  std::vector<std::string> names;
  dir_list_folders(g_entry.folder, &names);
  for (const std::string& name : names) g_entry.choices.push_back({name + "/", true});
  if (g_entry.pick_folder) return;
  dir_list_files(g_entry.folder, &names);
  for (const std::string& name : names) {
    if (path_entry_offers(name.c_str(), g_entry.pattern, g_entry.all_files)) {
      g_entry.choices.push_back({name, false});
    }
  }
}

void focus_entry() {
  // Drawing calls this every frame; returning early keeps the caret and selection where the user
  // put them.
  if (g_focus.field == g_entry.path) return;
  focus_chat_input(g_entry.path, static_cast<int>(sizeof g_entry.path));
  g_focus.caret = static_cast<int>(std::strlen(g_entry.path));
  g_focus.selected = 0;
}

void close_entry() {
  g_entry.open = false;
  g_entry.choices.clear();
  // Focus that has meanwhile gone to another field is left alone.
  if (g_focus.field == g_entry.path) focus_drop();
  redraw_request();
}

// The field shows the folder (with a separator after it when a file is to follow).
void show_folder_in_field() {
  text_copy(g_entry.path, sizeof g_entry.path, g_entry.folder);
  size_t n = std::strlen(g_entry.path);
  // "/games" becomes "/games/", ready for a file name, while the root "/" gets no second
  // separator.
  if (!g_entry.pick_folder && n > 0 && !is_separator(g_entry.path[n - 1])) {
    text_append(g_entry.path, sizeof g_entry.path, "/");
  }
  g_focus.field = nullptr;  // focus_entry puts the caret at the new end
  focus_entry();
}

void enter_folder(const char* folder) {
  // Callers pass a local buffer, not text held in g_entry.choices, which list_folder clears.
  text_copy(g_entry.folder, sizeof g_entry.folder, folder);
  list_folder();
  show_folder_in_field();
  redraw_request();
}

// Return or PICK: a typed folder is opened when a file is wanted; anything else is the
// answer, with "~" read as the home folder.
void pick() {
  if (!g_entry.path[0]) return;
  char chosen[260];
  char home[260];
  home_dir(home, sizeof home);
  // A path too long for the buffer leaves the entry open with the typed text untouched.
  if (!path_expand_home(g_entry.path, home, chosen, sizeof chosen)) return;
  if (!g_entry.pick_folder && fs_is_directory(chosen)) {
    enter_folder(chosen);
    return;
  }
  // The callback is copied and the entry closed first, so an answer that opens a new entry does
  // not have it closed again on return. The path it gets is the local copy.
  PathEntryAnswer answer = g_entry.answer;
  close_entry();
  if (answer) answer(chosen);
}

// The reference points into g_entry.choices, which enter_folder clears, so the name is used up
// beforehand and nothing reads choice after that call.
void choose(const Choice& choice) {
  if (choice.name == "../") {
    char parent[260];
    if (path_parent(g_entry.folder, parent, sizeof parent)) enter_folder(parent);
    return;
  }
  char joined[260];
  // Drops the display slash: "maps/" is joined as "maps".
  std::string name = choice.folder ? choice.name.substr(0, choice.name.size() - 1) : choice.name;
  if (!path_join(joined, sizeof joined, g_entry.folder, name.c_str())) return;
  if (choice.folder) {
    enter_folder(joined);
    return;
  }
  // A clicked file just fills the field; the answer still waits for Return or PICK.
  text_copy(g_entry.path, sizeof g_entry.path, joined);
  g_focus.field = nullptr;
  focus_entry();
}

bool inside(const Box& b) { return ui_hovered(b.x, b.y, b.w, b.h); }

void draw_choices() {
  const Theme& t = theme_current();
  const Box& l = kLayout.list;
  ui_fill_rect(l.x, l.y, l.w, l.h, kFieldFill);
  ui_draw_rect(l.x, l.y, l.w, l.h, t.dim);
  int count = static_cast<int>(g_entry.choices.size());
  if (count == 0) {
    ui_text(g_app.font_small, l.x + 8, l.y + 6, t.dim, g_entry.pick_folder ? "(no folders here)" : "(no files to offer here)");
    return;
  }
  ui_clip_push({l.x + 1, l.y + 1, l.w - 2, l.h - 2});
  int chosen = -1;
  for (int row = 0; row < kRows && g_entry.scroll + row < count; ++row) {
    const Choice& choice = g_entry.choices[static_cast<size_t>(g_entry.scroll + row)];
    Box r = {l.x + 1, l.y + 1 + row * kRowHeight, l.w - 2, kRowHeight};
    bool hovered = inside(r);
    if (hovered) ui_fill_rect(r.x, r.y, r.w, r.h, kTopGlow);
    Rgb colour = hovered ? t.accent : (choice.folder ? t.ok : t.text);
    ui_text(g_app.font_small, r.x + 8, r.y + 4, colour, choice.name.c_str());
    if (hovered && g_app.clicked) chosen = g_entry.scroll + row;
  }
  ui_clip_pop();
  // Chosen after drawing: opening a folder replaces the list being drawn.
  if (chosen >= 0) choose(g_entry.choices[static_cast<size_t>(chosen)]);
  if (count > kRows) {
    char more[64];
    // With 25 choices this reads "1-10 of 25" at scroll 0 and "16-25 of 25" at scroll 15; the
    // upper number is capped at count.
    std::snprintf(more, sizeof more, "%d-%d of %d (wheel scrolls)", g_entry.scroll + 1,
                  g_entry.scroll + kRows < count ? g_entry.scroll + kRows : count, count);
    ui_text(g_app.font_small, l.x + l.w - ui_text_width(g_app.font_small, more), l.y + l.h + 4,
            t.dim, more);
  }
}
}  // namespace

bool path_entry_offers(const char* name, const char* pattern, int all) {
  if (all || !pattern || !pattern[0]) return true;
  // Just the part from the last dot counts, so "*.map" offers "A.MAP". A pattern without a dot
  // offers everything, and a file named ".map" alone is refused because something must precede the
  // extension.
  const char* ext = std::strrchr(pattern, '.');
  if (!ext) return true;
  size_t n = std::strlen(name);
  size_t e = std::strlen(ext);
  return n > e && ascii_equals_nocase(name + n - e, ext);
}

bool path_expand_home(const char* typed, const char* home, char* out, size_t size) {
  // "~/maps" with home "/home/me" gives "/home/me/maps", the separator coming from the typed text.
  // "~other/maps" is passed on unchanged, as is "~" when home is empty.
  if (typed[0] == '~' && (typed[1] == '\0' || is_separator(typed[1])) && home && home[0]) {
    std::string whole = std::string(home) + (typed + 1);
    if (whole.size() >= size) return false;
    text_copy(out, size, whole.c_str());
    return true;
  }
  if (std::strlen(typed) >= size) return false;
  text_copy(out, size, typed);
  return true;
}

bool path_parent(const char* folder, char* out, size_t size) {
  std::string f = folder;
  while (f.size() > 1 && is_separator(f.back())) f.pop_back();
  size_t cut = f.find_last_of("/\\");
  // A root ends here: "/" is a single character, and "C:\\" has been stripped to "C:", which holds
  // no separator.
  if (cut == std::string::npos || f.size() <= 1) return false;
  bool drive_root = cut == 2 && f.size() > 3 && f[1] == ':';  // "C:\\Games" -> "C:\\"
  std::string parent = f.substr(0, cut == 0 || drive_root ? cut + 1 : cut);
  if (parent.size() >= size) return false;
  text_copy(out, size, parent.c_str());
  return true;
}

void path_entry_open(const FileDialogRequest& request, const char* folder, PathEntryAnswer answer) {
  // Replaces an entry that is still open without calling its answer.
  g_entry = Entry{};
  g_entry.open = true;
  g_entry.answer = answer;
  g_entry.pick_folder = request.pick_folder != 0;
  g_entry.pattern = request.filter_pattern;
  g_entry.all_files = request.all_files_filter;
  text_copy(g_entry.title, sizeof g_entry.title, request.title ? request.title : "Choose a file");
  // The list names its folder; the working directory too, by its own name.
  if (folder && folder[0]) {
    text_copy(g_entry.folder, sizeof g_entry.folder, folder);
  } else {
    current_dir(g_entry.folder, sizeof g_entry.folder);
  }
  // Must follow the assignments above, since it reads the folder, pick_folder, pattern and
  // all_files.
  list_folder();
  if (request.initial_path && request.initial_path[0]) {
    text_copy(g_entry.path, sizeof g_entry.path, request.initial_path);
    // The buffer has the same address at every opening, so focus left from an earlier one would
    // make focus_entry return early with a stale caret.
    g_focus.field = nullptr;
    focus_entry();
  } else {
    show_folder_in_field();
  }
  redraw_request();
}

bool path_entry_is_open() { return g_entry.open; }

void path_entry_take_click() {
  if (!g_entry.open) return;
  g_entry.clicked = g_app.clicked;
  // Cleared so that the screen drawn next sees no press; path_entry_draw restores the left click.
  g_app.clicked = 0;
  g_app.right_clicked = 0;
}

void path_entry_draw() {
  if (!g_entry.open) return;
  const Theme& t = theme_current();
  const Box& p = kLayout.panel;
  g_app.clicked = g_entry.clicked;
  g_entry.clicked = 0;
  ui_fill_rect(p.x, p.y, p.w, p.h, t.background);
  ui_draw_rect(p.x, p.y, p.w, p.h, t.accent);
  // A long title takes the small font, and never runs through the border.
  TTF_Font* title_font = ui_text_width(g_app.font_ui, g_entry.title) <= p.w - 40 ? g_app.font_ui
                                                                                : g_app.font_small;
  ui_clip_push({p.x + 20, p.y + 8, p.w - 40, 30});
  ui_text(title_font, p.x + 20, p.y + 14, t.accent, g_entry.title);
  ui_clip_pop();
  focus_entry();
  const Box& f = kLayout.field;
  ui_text_field(f.x, f.y, f.w, f.h,
                g_entry.pick_folder
                    ? "FOLDER (type it or open one below; Return picks, Escape cancels)"
                    : "PATH (type it or click a file below; Return picks, Escape cancels)",
                g_entry.path, static_cast<int>(sizeof g_entry.path), 0);
  // Repeated after the field, so a focus change made while it handled the click does not last.
  focus_entry();
  char where[300];
  std::snprintf(where, sizeof where, "%s IN %s", g_entry.pick_folder ? "FOLDERS" : "FILES",
                g_entry.folder);
  int where_y = kLayout.list.y - ui_font_height(g_app.font_small) - 4;
  ui_clip_push({kLayout.list.x, where_y, kLayout.list.w, ui_font_height(g_app.font_small)});
  ui_text(g_app.font_small, kLayout.list.x, where_y, t.dim, where);
  ui_clip_pop();
  draw_choices();
  const Box& k = kLayout.pick;
  const Box& c = kLayout.cancel;
  bool picked = ui_button(k.x, k.y, k.w, k.h, "[ PICK ]", g_entry.path[0] != '\0');
  bool cancelled = ui_button(c.x, c.y, c.w, c.h, "[ CANCEL ]", 1);
  // Spent before pick or close_entry runs, so nothing drawn later in the frame reacts to the same
  // press.
  g_app.clicked = 0;
  if (picked) {
    pick();
  } else if (cancelled) {
    close_entry();
  }
}

bool path_entry_key(SDL_Keycode key) {
  if (!g_entry.open) return false;
  if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
    pick();
  } else if (key == SDLK_ESCAPE) {
    close_entry();
  } else {
    // Tab is swallowed without effect; other keys are reported as unused so the caller can pass
    // them on.
    return key == SDLK_TAB;
  }
  return true;
}

bool path_entry_wheel(int dy) {
  if (!g_entry.open) return false;
  int last = static_cast<int>(g_entry.choices.size()) - kRows;
  int s = g_entry.scroll - dy;
  // With 25 choices last is 15, so scroll 14 and dy -3 give 17, cut to 15. With fewer than ten,
  // last is negative and the result is 0.
  g_entry.scroll = s > last ? (last > 0 ? last : 0) : (s < 0 ? 0 : s);
  redraw_request();
  return true;
}
