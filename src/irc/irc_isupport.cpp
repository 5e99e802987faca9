// 005 ISUPPORT: the server's nick length and the name prefixes of its channel modes.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "irc/irc_session.h"
#include "irc/irc_words.h"
#include "platform/text_copy.h"

namespace {
// "PREFIX=(qaohv)~&@%+": the symbols follow the closing parenthesis.
void take_prefix(const char* value) {
  const char* close = std::strchr(value, ')');
  const char* symbols = close ? close + 1 : value;
  char kept[sizeof g_irc.name_prefixes];
  size_t n = 0;
  for (const char* p = symbols; *p && n + 1 < sizeof kept; ++p) {
    // Only punctuation can start a listed name; a letter here would eat real nicks.
    unsigned char c = static_cast<unsigned char>(*p);
    if (c > 32 && c < 127 && !std::isalnum(c)) kept[n++] = *p;
  }
  kept[n] = '\0';
  text_copy(g_irc.name_prefixes, sizeof g_irc.name_prefixes, kept);
}
}  // namespace

void irc_apply_isupport(const char* params) {
  char word[IRC_LINE_SIZE];
  const char* p = irc_read_word(params, word, sizeof word);  // our nick
  while (*p && *p != ':') {
    p = irc_read_word(p, word, sizeof word);
    if (std::strncmp(word, "NICKLEN=", 8) == 0) {
      long n = std::strtol(word + 8, nullptr, 10);
      if (n >= 1 && n < IRC_NICK_SIZE) g_irc.nicklen = static_cast<int>(n);
    } else if (std::strncmp(word, "PREFIX=", 7) == 0) {
      take_prefix(word + 7);
    }
  }
}
