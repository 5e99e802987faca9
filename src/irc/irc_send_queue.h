#pragma once
#include <cstdint>
#include <deque>
#include <string>

// Every line to the IRC server waits here and leaves within a budget that public networks'
// flood control accepts: a burst of a few lines, then one line per interval. A PONG or QUIT
// goes before everything else and is never held by the budget; a room announcement for a
// channel replaces one for the same channel that is still waiting.

enum IrcLineKind {
  IRC_LINE_PLAIN = 0,
  IRC_LINE_URGENT = 1,  // PONG, QUIT
  IRC_LINE_ROOM = 2,    // !ROOM / !ROOMOFF to one channel
};

struct IrcQueuedLine {
  std::string text;     // with its CR LF
  int kind = IRC_LINE_PLAIN;
  std::string channel;  // for IRC_LINE_ROOM: the channel it goes to
};

struct IrcSendQueue {
  std::deque<IrcQueuedLine> lines;  // waiting for the budget
  std::string bytes;                // released, not yet taken by the connection
  int tokens = 0;
  uint32_t refill_ms = 0;  // clock of the last token added (or of the reset)
};

struct IrcSendBudget {
  int burst;
  uint32_t every_ms;
};
constexpr IrcSendBudget IRC_DEFAULT_BUDGET = {4, 2000};
// The budget in force for every queue (tests of other behaviours lift it).
void irc_send_budget_set(IrcSendBudget budget);
IrcSendBudget irc_send_budget();

// Empties the queue and fills the budget, as at the start of a connection.
void irc_queue_reset(IrcSendQueue* q, uint32_t now);
void irc_queue_line(IrcSendQueue* q, const std::string& line_with_crlf, int kind,
                    const std::string& channel);
// Moves the lines the budget allows at now into bytes, urgent ones first.
void irc_queue_release(IrcSendQueue* q, uint32_t now);
// The kind of a formatted line by its command word.
int irc_line_kind(const char* line);
