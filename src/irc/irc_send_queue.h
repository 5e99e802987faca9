#pragma once
#include <cstdint>
#include <deque>
#include <string>

// Every line to the IRC server waits here and leaves within a budget that public networks'
// flood control accepts: a burst of a few lines, then one line per interval. A PONG or QUIT
// goes before everything else and is never held by the budget; a room announcement for a
// channel replaces one for the same channel that is still waiting, and so does a PONG.
// Nothing more is released while the connection has not taken what was released before,
// so a server that stops reading leaves the lines waiting here, where replacing works.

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
  size_t waiting_bytes = 0;         // the text of every line in lines
  int tokens = 0;
  uint32_t refill_ms = 0;  // clock of the last token added (or of the reset)
};

struct IrcSendBudget {
  int burst;
  uint32_t every_ms;
};
constexpr IrcSendBudget IRC_DEFAULT_BUDGET = {4, 2000};
// Past this much unsent output the link counts as lost: the server stopped reading, or it
// asks for more than the budget lets out.
constexpr size_t IRC_UNSENT_LIMIT = 64 * 1024;
// The budget in force for every queue (tests of other behaviours lift it).
void irc_send_budget_set(IrcSendBudget budget);
IrcSendBudget irc_send_budget();

// Empties the queue and fills the budget, as at the start of a connection.
void irc_queue_reset(IrcSendQueue* q, uint32_t now);
void irc_queue_line(IrcSendQueue* q, const std::string& line_with_crlf, int kind,
                    const std::string& channel);
// Moves the lines the budget allows at now into bytes, urgent ones first.
void irc_queue_release(IrcSendQueue* q, uint32_t now);
// Bytes waiting in the queue or released and not yet taken.
size_t irc_queue_unsent(const IrcSendQueue* q);
// The kind of a formatted line by its command word.
int irc_line_kind(const char* line);
