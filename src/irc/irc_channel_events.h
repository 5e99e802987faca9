#pragma once

// What other users and this client do in channels, as the server reports it.
void irc_on_join(const char* sender, const char* channel);
void irc_on_leave(const char* sender, const char* params, bool part);  // PART or QUIT
// The name without the channel-mode symbols the server's PREFIX lists ("@+" and the like).
const char* irc_strip_name_prefixes(const char* name);
void irc_on_kick(const char* params);
void irc_on_nick(const char* sender, const char* new_nick);
void irc_on_names(const char* params);  // 353
void irc_on_names_end();                 // 366
void irc_on_privmsg(const char* sender, const char* params);
