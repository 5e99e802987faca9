#include "lobby/player_rate.h"

#include "app/message_log.h"
#include "lobby/host_links.h"
#include "lobby/player_table.h"
#include "platform/clock.h"

namespace {
// Chat a person can type; an alert now and then; READY clicked back and forth; a
// greeting repeated (it can only bring the address that came late); an executable picked
// in a dialog; maps picked one after another (each start opens a file on disk).
constexpr RateRule kRules[RATE_KIND_COUNT] = {
    {10, 400},
    {3, 10000},
    {6, 500},
    {2, 5000},
    {3, 5000},
    {4, 5000},
};
constexpr const char* kWhat[RATE_KIND_COUNT] = {"chat", "alert", "ready", "greeting", "executable",
                                                "map start"};

RateBucket g_buckets[MAX_PLAYERS][RATE_KIND_COUNT];
}  // namespace

const RateRule& rate_rule(RateKind kind) { return kRules[kind]; }

bool rate_take(RateBucket* b, const RateRule& rule, uint32_t now) {
  if (b->used == 0) b->since = now;
  uint32_t back = (now - b->since) / rule.every_ms;
  if (back >= b->used) {
    b->used = 0;
    b->since = now;
    b->told = false;
  } else {
    b->used -= back;
    b->since += back * rule.every_ms;
  }
  if (b->used >= rule.burst) return false;
  ++b->used;
  return true;
}

bool rate_allow(int k, RateKind kind) {
  if (k < 0 || k >= MAX_PLAYERS || static_cast<int>(kind) < 0 || kind >= RATE_KIND_COUNT) return false;
  RateBucket* b = &g_buckets[k][kind];
  if (rate_take(b, kRules[kind], clock_ms())) return true;
  if (!b->told) {
    b->told = true;
    const char* name = g_players.slots[k].name[0] ? g_players.slots[k].name : "peer";
    chat_log_add("-- %s sends %s lines too fast: dropping them --", name, kWhat[kind]);
    host_sendf(k, "CHAT HOST !! too many %s lines: the host drops them until you slow down !!",
               kWhat[kind]);
  }
  return false;
}

void rate_give_back(RateBucket* b) {
  if (b->used > 0) --b->used;
}

void rate_give_back_slot(int k, RateKind kind) {
  if (k < 0 || k >= MAX_PLAYERS || static_cast<int>(kind) < 0 || kind >= RATE_KIND_COUNT) return;
  rate_give_back(&g_buckets[k][kind]);
}

void rate_slot_reset(int k) {
  if (k < 0 || k >= MAX_PLAYERS) return;
  for (RateBucket& b : g_buckets[k]) b = RateBucket{};
}
