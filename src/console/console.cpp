// Console mode: a match hosted or joined from a terminal. Keys are read without ever
// blocking the frame loop, and the program does its own echo and erase.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/ascii_text.h"
#include "app/app_state.h"
#include "console/console.h"
#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "launch/launch_ops.h"
#include "lobby/lobby_ops.h"
#include "lobby/map_transfer.h"
#include "lobby/player_table.h"
#include "platform/terminal.h"

namespace {

bool g_last_was_cr = false;
const int kExitRefused = 2;

const char* plural(int n) { return n == 1 ? "" : "s"; }

void command_go() {
  if (!g_lobby.hosting || g_lobby.game_running) {
    console_print("[CLI] 'go' is only valid for the host.\n");
    return;
  }
  int n = count_players();
  if (n <= 1) {
    console_print("[HOST] cannot start: need at least 1 peer\n");
    return;
  }
  console_print("[HOST] starting match with %d player%s\n", n, plural(n));
  chat_log_add("*** HOST TYPED 'go' \xE2\x80\x94 STARTING ***");
  force_start();
}

void command_who() {
  int n = count_players();
  console_print("[CLI] %d player%s in lobby:\n", n, plural(n));
  int number = 0;
  for (const PlayerSlot& slot : g_players.slots) {
    if (!slot.in_use) continue;
    console_print("       %d) %s%s\n", ++number, slot.name[0] ? slot.name : "(anon)",
                  slot.is_local ? "  [you]" : "");
  }
}

void command_say(const char* text) {
  if (!*text) return;
  // Before its greeting a client is no player yet: the host would drop the line.
  if (!g_lobby.hosting && (g_lobby.host_link == NET_NO_SOCKET || !g_lobby.hello_sent)) {
    console_print("[CLI] not in a lobby (yet): nothing sent.\n");
    return;
  }
  send_chat(text);
}

// A .map file to every player (host: it also becomes the match's map) or to the host.
void command_send(const char* path) {
  if (g_lobby.hosting) {
    map_send_to_all(path);
  } else if (g_lobby.host_link != NET_NO_SOCKET) {
    map_send_to_host(path);
  } else {
    console_print("[CLI] not in a lobby (yet): nothing sent.\n");
  }
}

// What the lobby tells the window's chat and status line is what the terminal shows,
// so every event is worded in one place.
void print_chat_row(const MessageLog* log, const char* text) {
  if (log == &chat_log) console_print("[LOBBY] %s\n", text);
}

void print_status(const char* text) { console_print("[STATUS] %s\n", text); }

void run_command(const char* line) {
  if (ascii_starts_with_nocase(line, "say ")) {
    command_say(line + 4);
  } else if (ascii_starts_with_nocase(line, "send ")) {
    command_send(line + 5);
  } else if (ascii_equals_nocase(line, "go")) {
    command_go();
  } else if (ascii_equals_nocase(line, "quit") || ascii_equals_nocase(line, "exit")) {
    console_print("[CLI] quit requested \xE2\x80\x94 exiting.\n");
    g_app.running = 0;
  } else if (ascii_equals_nocase(line, "who") || ascii_equals_nocase(line, "list")) {
    command_who();
  } else {
    command_say(line);  // any other line is chat
  }
}

void end_line() {
  g_app.console_line[g_app.console_len] = '\0';
  console_print("\n");
  if (g_app.console_len > 0) run_command(g_app.console_line);
  g_app.console_len = 0;
}

// Backspace takes the whole last character, however many bytes it has.
void erase_last() {
  if (g_app.console_len == 0) return;
  do {
    g_app.console_len--;
  } while (g_app.console_len > 0 && (g_app.console_line[g_app.console_len] & 0xC0) == 0x80);
  std::fputs("\b \b", stdout);
  std::fflush(stdout);
}

// A character is kept whole or not at all: a command holds at most 63 bytes.
void type_text(const char* bytes, int n) {
  if (g_app.console_len + n > 63) return;
  std::memcpy(g_app.console_line + g_app.console_len, bytes, static_cast<size_t>(n));
  g_app.console_len += n;
  std::fwrite(bytes, 1, static_cast<size_t>(n), stdout);
  std::fflush(stdout);
}

// Letters beyond ASCII arrive as UTF-8, a byte at a time (Windows' wide console keys are
// turned into UTF-8 below this layer). Their bytes wait here until the letter is whole.
struct PendingLetter {
  char bytes[4];
  int have = 0;
  int need = 0;
};
PendingLetter g_letter;

// Length of the UTF-8 sequence that this byte starts; 0 for a byte that starts none.
int utf8_sequence_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The second byte's range rules out overlong forms, UTF-16 surrogates and code points past
// U+10FFFF, so what is sent to the peers is well-formed UTF-8.
bool utf8_second_byte_fits(unsigned char lead, unsigned char c) {
  unsigned char low = 0x80, high = 0xBF;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  return c >= low && c <= high;
}

// True when c belonged to a letter being collected (whole or broken off).
bool letter_byte(unsigned char c) {
  if (g_letter.need == 0) {
    if (c < 0x80) return false;
    g_letter.bytes[0] = static_cast<char>(c);
    g_letter.have = 1;
    g_letter.need = utf8_sequence_length(c);  // 0 drops a byte that starts no letter
    return true;
  }
  bool fits = g_letter.have == 1
                  ? utf8_second_byte_fits(static_cast<unsigned char>(g_letter.bytes[0]), c)
                  : (c & 0xC0) == 0x80;
  if (!fits) {
    g_letter.need = 0;  // the broken letter is dropped; c counts on its own
    return letter_byte(c);
  }
  g_letter.bytes[g_letter.have++] = static_cast<char>(c);
  if (g_letter.have == g_letter.need) {
    type_text(g_letter.bytes, g_letter.need);
    g_letter.need = 0;
  }
  return true;
}

void handle_key(unsigned char c) {
  if (letter_byte(c)) return;
  bool lf_after_cr = c == '\n' && g_last_was_cr;
  g_last_was_cr = c == '\r';
  if (lf_after_cr) return;  // CR LF from a pipe is one Enter
  if (c == '\r' || c == '\n') {
    end_line();
  } else if (c == 8 || c == 127) {  // terminals send DEL for the Backspace key
    erase_last();
  } else if (c >= 32 && c <= 126) {
    char one = static_cast<char>(c);
    type_text(&one, 1);
  }
}

// A console join that the host refused never gets into the lobby: it says so and ends
// with its own exit code, so a script that started it can tell.
void leave_when_refused() {
  if (!g_app.cli_auto_ready || g_app.cli_ready_done || !g_lobby.auth_refused) return;
  if (!g_app.running) return;
  console_print("[JOIN] the host refused the password: not in the lobby, leaving (exit code %d).\n",
                kExitRefused);
  g_app.exit_code = kExitRefused;
  g_app.running = 0;
}

}  // namespace

void console_start() {
  g_app.console_attached = 1;
  terminal_input_begin();
  static bool stop_registered = false;
  if (!stop_registered) {
    stop_registered = std::atexit(console_stop) == 0;
    log_add_observer(print_chat_row);
    status_set_observer(print_status);
  }
  console_print("\n=== TalvexLauncher CLI mode ===\n");
  if (g_app.cli_join_request) {
    console_print("[JOIN] connecting to host...\n");
  } else if (g_app.cli_host_request) {
    console_print("[HOST] starting on port %s \xE2\x80\x94 waiting for peers\n",
                  g_settings.host_lobby_port);
    console_print("[HOST] type 'go' + ENTER to start the match,\n");
    console_print("[HOST] type 'quit' + ENTER to exit, or close this window.\n");
    if (g_lobby.selected_map[0]) chat_log_add("-- MAP SELECTED: %s --", g_lobby.selected_map);
    if (command_line_notice()[0]) chat_log_add("%s", command_line_notice());
  }
}

void console_poll() {
  if (!g_app.console_attached) return;
  leave_when_refused();
  char keys[256];
  // Bounded so that a flood on standard input cannot hold the frame.
  // Nothing is read once a command has ended the program: what is typed next is the shell's.
  for (int reads = 0; reads < 16 && g_app.running; ++reads) {
    int n = terminal_input_read(keys, sizeof keys);
    if (n <= 0) return;
    for (int i = 0; i < n && g_app.running; ++i) handle_key(static_cast<unsigned char>(keys[i]));
  }
}

void console_auto_ready() {
  if (!g_app.cli_auto_ready || g_app.cli_ready_done) return;
  if (g_lobby.my_index < 0) return;
  // A table broadcast can name this client before it has greeted; READY waits for HELLO
  // so the host never sees a ready player it does not know yet.
  if (!g_lobby.hosting && !g_lobby.hello_sent) return;
  if (g_players.slots[g_lobby.my_index].ready == 0) {
    // Said once; the lobby stays for chat, and the host sees why on the player's row.
    if (game_files_allow_ready(READY_FROM_CONSOLE)) toggle_ready();
    g_app.cli_ready_done = 1;
  }
}

void console_stop() {
  terminal_input_end();
  std::fflush(stdout);
}
