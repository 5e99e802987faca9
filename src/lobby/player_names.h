#pragma once
#include <cstddef>

// Host: the name a greeting player gets. Names are unique in a room regardless of case,
// and "HOST" (the sender of the host's own notices) is nobody's: a clash gets the lowest
// digit suffix from 2 up that is free, as IRC nicknames do, cut to fit the field.
// self is the greeting slot (its own current name does not clash).
void unique_player_name(const char* wanted, int self, char* out, size_t size);
