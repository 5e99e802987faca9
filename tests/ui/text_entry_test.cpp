// Text entry rules on real settings buffers: what each kind of field takes, the editing
// keys, and the clipboard commands through SDL's clipboard (dummy video driver).
#include <SDL.h>

#include <string>

#include "app/message_log.h"
#include "app/settings.h"
#include "lobby/player_table.h"
#include "ui/chat_inputs.h"
#include "ui_fixture.h"

namespace {
// Adds the process-wide state that text entry touches: settings, lobby, logs and clipboard. All of
// it outlives a single test, so it is reset on both sides.
class TextEntry : public UiFixture {
 protected:
  // The base SetUp goes first because SDL's clipboard calls need the video subsystem running.
  void SetUp() override {
    UiFixture::SetUp();
    settings_reset_defaults();
    g_lobby = LobbyState();
    g_show_irc_channel = 0;
    SDL_SetClipboardText("");
  }
  // The selections are reset as well as the logs, since a leftover range would change what
  // clip_copy takes in a later test. The base goes last because it shuts SDL down.
  void TearDown() override {
    log_clear(&irc_log);
    log_clear(&chat_log);
    irc_log.selection = chat_log.selection = LineSelection();
    settings_reset_defaults();
    UiFixture::TearDown();
  }

  // Puts the focus on a buffer as if the user had clicked at its end. The capacity includes the
  // terminating zero, so 24 means 23 bytes of text. g_focus keeps the pointer, so edits land in
  // the caller's buffer, which must outlive the focus.
  static void focus(char* buffer, int capacity, const char* text = "") {
    snprintf(buffer, static_cast<size_t>(capacity), "%s", text);
    g_focus.field = buffer;
    g_focus.capacity = capacity;
    g_focus.caret = static_cast<int>(strlen(buffer));
    g_focus.selected = 0;
  }
};

// Belongs to no setting, so it gets the free text rules. Tests pass a smaller capacity than 160 to
// try the limits.
char g_free_buffer[160];

struct TypedCase {
  const char* what;
  char* buffer;
  int capacity;
  const char* typed;
  const char* stored;
};

// Nothing but the buffer and its capacity is handed over, so the field's kind has to be found from
// those. Refused characters are dropped one by one and the rest kept: "2001:DB8::g1%eth0" loses g,
// t and h but keeps the hexadecimal e.
TEST_F(TextEntry, EachFieldKindKeepsOnlyItsCharacters) {
  Settings& s = g_settings;
  const TypedCase cases[] = {
      {"ipv4", s.join_ipv4, 64, "12a.3", "12.3"},
      {"override ipv4", s.override_ipv4, 64, "10.0.0.1/2", "10.0.0.12"},
      {"ipv6", s.join_ipv6, 96, "2001:DB8::g1%eth0", "2001:DB8::1%e0"},
      {"override ipv6", s.override_ipv6, 96, "fe80::1 x", "fe80::1"},
      {"irc port", s.irc_port, 16, "66a67 ", "6667"},
      {"game port", s.game_port, 16, "-23513", "23513"},
      {"host port", s.host_lobby_port, 16, "2.3", "23"},
      {"join port", s.join_lobby_port, 16, "x1", "1"},
      {"nick", s.irc_nick, 32, "9 Neo!x_-", "9 Neox_-"},
      {"player", s.player_name, 24, "Ab c\xC3\xA9", "Ab c"},
      {"free text", g_free_buffer, 160, "h\xC3\xA9llo\x7F\x1B w\t", "h\xC3\xA9llo w"},
      {"control bytes only", g_free_buffer, 160, "\x01\t\n\r\x1F\x7F", ""},
  };
  for (const TypedCase& c : cases) {
    focus(c.buffer, c.capacity);
    text_insert(c.typed);
    EXPECT_STREQ(c.buffer, c.stored) << c.what;
    EXPECT_EQ(g_focus.caret, static_cast<int>(strlen(c.stored))) << c.what;
  }
}

// Typing alone must switch join_family, with no separate choice by the user, and it must work in
// both directions.
TEST_F(TextEntry, TypingIntoAJoinAddressSelectsItsFamily) {
  focus(g_settings.join_ipv6, 96);
  text_insert("::1");
  EXPECT_EQ(g_settings.join_family, 6);
  focus(g_settings.join_ipv4, 64);
  text_insert("1");
  EXPECT_EQ(g_settings.join_family, 4);
}

// Of 24 bytes one is the terminator and 20 are used, so three of the ten typed letters fit.
TEST_F(TextEntry, CapacityCutsAtCharacterBoundaries) {
  focus(g_free_buffer, 24, "12345678901234567890");  // 20 of 23 bytes
  text_insert("abcdefghij");
  EXPECT_STREQ(g_free_buffer, "12345678901234567890abc");
  text_insert("z");  // full: nothing more
  EXPECT_STREQ(g_free_buffer, "12345678901234567890abc");

  // "a" + e-acute (2 bytes) + euro sign (3 bytes) into 4 free bytes keeps "a" and the
  // e-acute, never the first byte of the euro sign.
  focus(g_free_buffer, 5);
  text_insert("a\xC3\xA9\xE2\x82\xAC");
  EXPECT_STREQ(g_free_buffer, "a\xC3\xA9");
}

TEST_F(TextEntry, HugePasteFillsTheFieldOnACharacterBoundary) {
  std::string ascii(100 * 1024, 'q');
  SDL_SetClipboardText(ascii.c_str());
  focus(g_free_buffer, 24);
  clip_paste();
  EXPECT_EQ(std::string(g_free_buffer), std::string(23, 'q'));

  // Two-byte characters against an odd room of 23 bytes force the cut to choose between a half
  // character and an unused byte.
  std::string wide;
  while (wide.size() < 100 * 1024) wide += "\xC3\xA9";
  SDL_SetClipboardText(wide.c_str());
  focus(g_free_buffer, 24);
  clip_paste();
  EXPECT_EQ(strlen(g_free_buffer), 22u);  // 11 whole characters, not 23 bytes
  // Index 21 is the last stored byte; 0xA9 is the second half of the character, so the text ends
  // on a whole one.
  EXPECT_EQ(static_cast<unsigned char>(g_free_buffer[21]), 0xA9);
}

// Carets are byte offsets: in this text "a" is at 0, the e-acute at 1 and 2, and "z" at 3. Moving
// left from 4 therefore visits 3 and then 1, never 2.
TEST_F(TextEntry, EditingKeysStepOverWholeCharacters) {
  focus(g_free_buffer, 160, "a\xC3\xA9z");
  text_key(KEY_LEFT);
  EXPECT_EQ(g_focus.caret, 3);
  text_key(KEY_LEFT);
  EXPECT_EQ(g_focus.caret, 1);
  text_key(KEY_RIGHT);
  EXPECT_EQ(g_focus.caret, 3);
  text_key(KEY_BACKSPACE);
  EXPECT_STREQ(g_free_buffer, "az");
  EXPECT_EQ(g_focus.caret, 1);
  // Inserted at caret 1, between "a" and "z". After KEY_HOME the first delete takes one byte and
  // the second all three of the euro sign.
  text_insert("\xE2\x82\xAC");
  text_key(KEY_HOME);
  text_key(KEY_DELETE);
  EXPECT_STREQ(g_free_buffer, "\xE2\x82\xAC" "z");
  text_key(KEY_DELETE);
  EXPECT_STREQ(g_free_buffer, "z");
  text_key(KEY_END);
  EXPECT_EQ(g_focus.caret, 1);
  g_focus.caret = 99;  // clamped when used
  text_key(KEY_BACKSPACE);
  EXPECT_STREQ(g_free_buffer, "");
  text_key(KEY_BACKSPACE);  // nothing left, nothing breaks
  EXPECT_EQ(g_focus.caret, 0);
}

TEST_F(TextEntry, SelectAllThenTypeOrKeyReplacesTheField) {
  focus(g_settings.irc_port, 16, "6667");
  clip_select_all();
  EXPECT_EQ(g_focus.selected, 1);
  EXPECT_STREQ(g_status_line, "FIELD SELECTED \xE2\x80\x94 type to replace");
  // Select-all also puts the field on the clipboard. SDL hands out a copy that the caller must
  // release with SDL_free.
  char* clip = SDL_GetClipboardText();
  EXPECT_STREQ(clip, "6667");
  SDL_free(clip);
  text_insert("x");  // refused by a port field: the selection still empties it
  EXPECT_STREQ(g_settings.irc_port, "");
  focus(g_settings.irc_port, 16, "6667");
  clip_select_all();
  text_insert("7");
  EXPECT_STREQ(g_settings.irc_port, "7");

  struct KeyCase {
    TextKey key;
    const char* left;
    int caret;
  };
  for (KeyCase k : {KeyCase{KEY_BACKSPACE, "", 0}, KeyCase{KEY_DELETE, "", 0},
                    KeyCase{KEY_LEFT, "abc", 0}, KeyCase{KEY_HOME, "abc", 0},
                    KeyCase{KEY_RIGHT, "abc", 3}, KeyCase{KEY_END, "abc", 3}}) {
    focus(g_free_buffer, 160, "abc");
    // Starting in the middle separates the selected case from plain editing: without the
    // selection, backspace would leave "bc" and KEY_RIGHT would stop at 2 instead of 3.
    g_focus.caret = 1;
    g_focus.selected = 1;
    text_key(k.key);
    EXPECT_STREQ(g_free_buffer, k.left);
    EXPECT_EQ(g_focus.caret, k.caret);
    EXPECT_EQ(g_focus.selected, 0);
  }
}

TEST_F(TextEntry, SelectAllOnAnEmptyFieldChangesNothing) {
  focus(g_free_buffer, 160);
  status_set("%s", "before");
  clip_select_all();
  EXPECT_EQ(g_focus.selected, 0);
  EXPECT_STREQ(g_status_line, "before");
}

TEST_F(TextEntry, CutTakesTheWholeFieldAndCopyLeavesIt) {
  focus(g_free_buffer, 160, "hello world");
  // A caret in the middle with nothing selected shows that copy and cut take the whole text, not
  // the part before or after the caret.
  g_focus.caret = 3;
  clip_copy();
  EXPECT_STREQ(g_status_line, "COPIED TO CLIPBOARD");
  EXPECT_STREQ(g_free_buffer, "hello world");
  clip_cut();
  EXPECT_STREQ(g_free_buffer, "");
  EXPECT_STREQ(g_status_line, "CUT TO CLIPBOARD");
  char* clip = SDL_GetClipboardText();
  EXPECT_STREQ(clip, "hello world");
  SDL_free(clip);
}

TEST_F(TextEntry, PasteTakesTheFirstLineAndFiltersIt) {
  // The literal is split because "c" is a hexadecimal digit and would otherwise become part of the
  // \x01 escape.
  SDL_SetClipboardText("ab\x01" "c\r\nsecond line");
  focus(g_free_buffer, 160, "x");
  clip_paste();
  EXPECT_STREQ(g_free_buffer, "xabc");
  SDL_SetClipboardText("6a6b67\nx");
  focus(g_settings.irc_port, 16);
  clip_paste();
  EXPECT_STREQ(g_settings.irc_port, "6667");
}

TEST_F(TextEntry, PasteOnAnEmptyClipboardStillEmptiesASelection) {
  focus(g_free_buffer, 160, "keep?");
  // Set by hand, since clip_select_all would also fill the clipboard that this test needs empty.
  g_focus.selected = 1;
  clip_paste();
  EXPECT_STREQ(g_free_buffer, "");
  EXPECT_STREQ(g_status_line, "CLIPBOARD IS EMPTY");
}

// One paste with the state expected afterwards in both address fields, the family, the port, the
// status line and the last target.
struct EndpointCase {
  const char* pasted;
  bool into_ipv4;  // which join field had the focus
  const char* ipv4;
  const char* ipv6;
  int family;
  const char* port;
  const char* status;
};

// Each case pastes into the field of the other family, so the address has to move and the focused
// field stays empty. Brackets, spaces and the line end are stripped. The third text has no port,
// so its expected 23514 comes from the program and not from the paste.
TEST_F(TextEntry, PastedEndpointLandsInTheFieldOfItsFamily) {
  const EndpointCase cases[] = {
      {"[2001:db8::5]:23513", true, "", "2001:db8::5", 6, "23513",
       "PASTED IPv6 -> 2001:db8::5 : 23513"},
      {" 192.0.2.7:24000\r\n", false, "192.0.2.7", "", 4, "24000",
       "PASTED IPv4 -> 192.0.2.7 : 24000"},
      {"2001:db8::9", true, "", "2001:db8::9", 6, "23514", "PASTED IPv6 -> 2001:db8::9 : 23514"},
  };
  for (const EndpointCase& c : cases) {
    settings_reset_defaults();
    // Both addresses are emptied so that the one not pasted into can be checked as untouched.
    g_settings.join_ipv4[0] = g_settings.join_ipv6[0] = 0;
    SDL_SetClipboardText(c.pasted);
    if (c.into_ipv4) {
      focus(g_settings.join_ipv4, 64);
    } else {
      focus(g_settings.join_ipv6, 96);
    }
    clip_paste();
    EXPECT_STREQ(g_settings.join_ipv4, c.ipv4) << c.pasted;
    EXPECT_STREQ(g_settings.join_ipv6, c.ipv6) << c.pasted;
    EXPECT_EQ(g_settings.join_family, c.family) << c.pasted;
    EXPECT_STREQ(g_settings.join_lobby_port, c.port) << c.pasted;
    EXPECT_STREQ(g_status_line, c.status) << c.pasted;
    EXPECT_STREQ(g_lobby.last_target, c.family == 6 ? c.ipv6 : c.ipv4) << c.pasted;
  }
}

TEST_F(TextEntry, CopyingSelectedLogLines) {
  for (int i = 0; i < 10; ++i) irc_log_add("irc %d", i);
  chat_log_add("%s", "chat 0");
  chat_log_add("%s", "chat 1");
  g_app.screen = IRC_LOBBY;
  // Both ends are included: 3 to 7 is five lines, joined by CR LF with none after the last.
  irc_log.selection.first = 3;
  irc_log.selection.last = 7;
  clip_copy();
  EXPECT_STREQ(g_status_line, "COPIED 5 IRC LINE(S)");
  char* clip = SDL_GetClipboardText();
  EXPECT_STREQ(clip, "irc 3\r\nirc 4\r\nirc 5\r\nirc 6\r\nirc 7");
  SDL_free(clip);

  // The game lobby copies the chat log unless it shows the IRC channel.
  g_app.screen = LOBBY;
  chat_log.selection.first = 1;
  chat_log.selection.last = 5;  // past the end: copies what exists, counts the selection
  clip_copy();
  EXPECT_STREQ(g_status_line, "COPIED 5 CHAT LINE(S)");
  clip = SDL_GetClipboardText();
  EXPECT_STREQ(clip, "chat 1");
  SDL_free(clip);
  // The count is 5 again because the IRC selection of 3 to 7 is still set from the first copy.
  g_show_irc_channel = 1;
  clip_copy();
  EXPECT_STREQ(g_status_line, "COPIED 5 IRC LINE(S)");
}
}  // namespace
