#pragma once
#include <cstdint>

// What one player may make the host relay or broadcast: a burst, then a steady rate. A
// line past it is dropped; the host tells the sender once per flood, and again only after
// the player has been quiet long enough to have the whole burst back.

enum RateKind { RATE_CHAT, RATE_ALERT, RATE_READY, RATE_NAME, RATE_EXE, RATE_MAP_START, RATE_KIND_COUNT };

struct RateRule {
  uint32_t burst;      // lines that pass at once
  uint32_t every_ms;   // then one more line per this many milliseconds
};

struct RateBucket {
  uint32_t used;       // lines counted against the burst
  uint32_t since;      // clock at which the last line was given back
  bool told;           // the player was told of this flood
};

const RateRule& rate_rule(RateKind kind);

// Gives back what time has earned, then takes one line if there is one. false: drop it.
bool rate_take(RateBucket* b, const RateRule& rule, uint32_t now);
// Gives one line back: a map start whose map arrived whole cost nothing, so a player
// who sends maps one after another is never cut off, while starts that end nowhere are.
void rate_give_back(RateBucket* b);

// Host: one record per slot and kind. rate_allow counts the line of slot k and, the first
// time a flood of it is dropped, sends the player a line saying so and logs it once.
bool rate_allow(int k, RateKind kind);
void rate_slot_reset(int k);
void rate_give_back_slot(int k, RateKind kind);
