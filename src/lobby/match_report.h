#pragma once

// One log line per match saying what ran: the files with short digests, the players, how
// long it lasted and how it ended. The start is noted when the game process starts, the
// line is written when it ends.
void match_report_start();
void match_report_end(int exit_code);
