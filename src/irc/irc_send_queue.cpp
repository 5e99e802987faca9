/*
 * Holds outgoing IRC lines and releases them at a rate the server tolerates. Lines wait in a queue
 * until a token pays for them, then move to bytes, from which the connection sends. Urgent lines
 * go ahead of the others and are not held up by a lack of tokens. waiting_bytes must match the
 * text in the queue, as the unsent total relies on it.
 */
#include "irc/irc_send_queue.h"

#include <cstring>

namespace {
IrcSendBudget g_budget = IRC_DEFAULT_BUDGET;

void refill(IrcSendQueue* q, uint32_t now) {
  if (q->tokens >= g_budget.burst) {
    q->refill_ms = now;
    return;
  }
  if (g_budget.every_ms == 0) {
    q->tokens = g_budget.burst;
    q->refill_ms = now;
    return;
  }
  // Only whole intervals count. With burst 5, 2 tokens, an interval of 2000 ms and 4500 ms passed,
  // 2 tokens are gained and refill_ms moves by 4000, so the other 500 ms count towards the next
  // one.
  uint32_t gained = (now - q->refill_ms) / g_budget.every_ms;
  if (gained == 0) return;
  uint32_t room = static_cast<uint32_t>(g_budget.burst - q->tokens);
  if (gained >= room) {
    q->tokens = g_budget.burst;
    q->refill_ms = now;
  } else {
    q->tokens += static_cast<int>(gained);
    q->refill_ms += gained * g_budget.every_ms;
  }
}

void release_front(IrcSendQueue* q) {
  q->waiting_bytes -= q->lines.front().text.size();
  q->bytes += q->lines.front().text;
  q->lines.pop_front();
}

bool is_pong(const std::string& line) { return line.compare(0, 5, "PONG ") == 0; }

// Puts the newer text in place of a waiting line's.
void replace_text(IrcSendQueue* q, IrcQueuedLine* waiting, const std::string& line) {
  // The old size is already part of the total, so subtracting it first cannot go below zero.
  q->waiting_bytes = q->waiting_bytes - waiting->text.size() + line.size();
  waiting->text = line;
}
}  // namespace

void irc_send_budget_set(IrcSendBudget budget) { g_budget = budget; }
IrcSendBudget irc_send_budget() { return g_budget; }

void irc_queue_reset(IrcSendQueue* q, uint32_t now) {
  q->lines.clear();
  q->bytes.clear();
  q->waiting_bytes = 0;
  q->tokens = g_budget.burst;
  q->refill_ms = now;
}

void irc_queue_line(IrcSendQueue* q, const std::string& line, int kind, const std::string& channel) {
  IrcQueuedLine entry{line, kind, channel};
  if (kind == IRC_LINE_URGENT) {
    if (is_pong(line)) {
      // Only the newest PONG matters to the server; a flood of PINGs leaves one waiting.
      for (IrcQueuedLine& waiting : q->lines) {
        if (waiting.kind == IRC_LINE_URGENT && is_pong(waiting.text)) {
          replace_text(q, &waiting, line);
          return;
        }
      }
    }
    q->waiting_bytes += line.size();
    // Urgent lines form a block at the front; inserting behind it keeps them in the order they
    // were queued.
    auto at = q->lines.begin();
    while (at != q->lines.end() && at->kind == IRC_LINE_URGENT) ++at;
    q->lines.insert(at, entry);
    return;
  }
  if (kind == IRC_LINE_ROOM) {
    // The replaced line keeps its place in the queue, so frequent updates do not push a room's
    // announcement back.
    for (IrcQueuedLine& waiting : q->lines) {
      if (waiting.kind == IRC_LINE_ROOM && waiting.channel == channel) {
        replace_text(q, &waiting, line);  // the newer state of the room is the one worth sending
        return;
      }
    }
  }
  q->waiting_bytes += line.size();
  q->lines.push_back(entry);
}

void irc_queue_release(IrcSendQueue* q, uint32_t now) {
  refill(q, now);
  // While earlier bytes are unsent, lines stay in the queue, where newer text can still replace
  // them and urgent ones can still overtake.
  if (!q->bytes.empty()) return;
  while (!q->lines.empty()) {
    if (q->lines.front().kind == IRC_LINE_URGENT) {
      // Urgent lines use up a token if there is one, which leaves fewer for the plain lines behind
      // them.
      if (q->tokens > 0) q->tokens--;
      release_front(q);
      continue;
    }
    if (q->tokens <= 0) return;
    q->tokens--;
    if (q->tokens == g_budget.burst - 1) q->refill_ms = now;  // the interval runs from the first line spent
    release_front(q);
  }
}

size_t irc_queue_unsent(const IrcSendQueue* q) { return q->waiting_bytes + q->bytes.size(); }

// "PRIVMSG #lobby :!ROOM ..." counts as a room line, while other channel messages are plain and
// are not merged.
int irc_line_kind(const char* line) {
  if (std::strncmp(line, "PONG ", 5) == 0 || std::strncmp(line, "QUIT", 4) == 0) return IRC_LINE_URGENT;
  if (std::strncmp(line, "PRIVMSG ", 8) == 0) {
    const char* colon = std::strstr(line, " :!ROOM");
    if (colon) return IRC_LINE_ROOM;
  }
  return IRC_LINE_PLAIN;
}
