/*
 * Draws the IRC connection form, whose fields work directly on the nick, server and port in
 * g_settings. A preset button overwrites the server, the port and the TLS flag together through
 * irc_preset_apply, leaving the nick alone and opening no connection. CONNECT then cleans the
 * nick, shows the lobby screen and starts the connection with whatever the settings hold at that
 * moment.
 */
#include "ui/screens/irc_settings_screen.h"

#include "app/settings.h"
#include "app/status_line.h"
#include "irc/irc_ops.h"
#include "platform/text_copy.h"
#include "ui/kit.h"

namespace {
// Layout of the IRC settings screen.
const int kHeadingX = 60, kHeadingY = 130;
const Box kNickField = {60, 180, 400, 34};
const Box kServerField = {60, 240, 400, 34};
const Box kPortField = {480, 240, 140, 34};
const int kPresetsLabelX = 60, kPresetsLabelY = 290;
const int kPresetY = 286, kPresetH = 24;
const Box kConnectButton = {60, 340, 220, 44};
const Box kBackButton = {300, 340, 180, 44};
const int kTlsCheckY = 396;
const int kHelpX = 60;
const int kHelpY[] = {432, 448, 464, 480, 496};

// One preset button and what it sets. Only x and width are kept per preset, because all of them
// share the row at kPresetY.
struct Preset {
  int x, w;
  const char* label;
  const char* server;
  const char* status;
  int tls;  // the network documents TLS on 6697
};

const Preset kPresets[] = {
    {130, 130, "[ DALnet US ]", "irc.dal.net", "preset: DALnet IX (anycast, fastest path)", 0},
    {270, 130, "[ DALnet EU ]", "lion.de.eu.dal.net", "preset: DALnet lion (Frankfurt, stable)", 0},
    {410, 110, "[ Libera ]", "irc.libera.chat", "preset: Libera.Chat (irc.libera.chat:6697, TLS)", 1},
    {530, 100, "[ EFnet ]", "irc.efnet.org", "preset: EFnet (irc.efnet.org:6667)", 0},
    {640, 110, "[ Undernet ]", "irc.undernet.org", "preset: Undernet (irc.undernet.org:6667)", 0},
};
// Has to match the number of rows in kPresets: it bounds both the loop that draws the buttons and
// the index check in irc_preset_apply.
const int kPresetCount = 5;

const char* const kHelp[] = {
    "* You auto-join 3 lobby channels for resilient room discovery.",
    "* If one is hijacked, the other 2 still find your friends.",
    "* Type  /join #channel  in chat to switch channels.",
    "* Type  /part  to return to the default lobby chat.",
    "* Pick  [ Libera ]  for the most reliable and modern network.",
};

void field(const Box& b, const char* caption, char* buffer, int capacity) {
  ui_text_field(b.x, b.y, b.w, b.h, caption, buffer, capacity, 0);
}

bool button(const Box& b, const char* label) { return ui_button(b.x, b.y, b.w, b.h, label, 1); }

// The nick is cleaned in place before irc_connect runs, so the settings and the form keep the
// cleaned form too. The screen changes first and stays on the lobby however the attempt turns out.
void connect() {
  sanitize_irc_nick(g_settings.irc_nick);
  g_app.screen = IRC_LOBBY;
  irc_connect();
}
}  // namespace

void irc_preset_apply(int index) {
  // An index out of range changes nothing and leaves the status line as it was.
  if (index < 0 || index >= kPresetCount) return;
  const Preset& p = kPresets[index];
  text_copy(g_settings.irc_server, sizeof g_settings.irc_server, p.server);
  // Port and flag follow the same field, so they cannot disagree after a preset: a plain one sets
  // 6667 and also unticks a TLS box ticked earlier.
  text_copy(g_settings.irc_port, sizeof g_settings.irc_port, p.tls ? "6697" : "6667");
  g_settings.irc_tls = p.tls;
  status_set("%s", p.status);
}

void draw_irc_settings_screen() {
  const Theme& t = theme_current();
  ui_banner();
  ui_text(g_app.font_ui, kHeadingX, kHeadingY, t.text, "> IRC CONNECTION");
  field(kNickField, "IRC NICK (3-15 chars, A-Z 0-9 _ -)", g_settings.irc_nick,
        sizeof g_settings.irc_nick);
  field(kServerField, "IRC SERVER", g_settings.irc_server, sizeof g_settings.irc_server);
  field(kPortField, "PORT", g_settings.irc_port, sizeof g_settings.irc_port);
  ui_text(g_app.font_small, kPresetsLabelX, kPresetsLabelY, t.accent, "PRESETS:");
  for (int i = 0; i < kPresetCount; ++i) {
    const Preset& p = kPresets[i];
    if (ui_small_button(p.x, kPresetY, p.w, kPresetH, p.label, 1)) irc_preset_apply(i);
  }
  if (button(kConnectButton, "[ CONNECT TO IRC ]")) connect();
  if (button(kBackButton, "< BACK")) g_app.screen = MENU;
  // Kept in launcher.cfg with the other settings when the launcher closes.
  ui_checkbox(kTlsCheckY, &g_settings.irc_tls, "TLS (encrypted, server certificate verified)");
  // The 5 must fit both kHelp and kHelpY, so a new help line needs an entry in each.
  for (int i = 0; i < 5; ++i) ui_text(g_app.font_small, kHelpX, kHelpY[i], colour_hint(), kHelp[i]);
}
