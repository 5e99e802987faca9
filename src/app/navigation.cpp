/*
 * Keeps one pending place: a later report replaces one not yet taken.
 */
#include "app/navigation.h"

namespace {
LobbyPlace g_reported = PLACE_STAY;
}

void place_report(LobbyPlace place) { g_reported = place; }

LobbyPlace place_take() {
  LobbyPlace place = g_reported;
  g_reported = PLACE_STAY;
  return place;
}
