#pragma once

// Stand-in for the host's table broadcast until hosting is merged.
void broadcast_table();
