#pragma once

// What the process sets up for its platform once, before anything else runs: on POSIX a
// write to a socket or pipe whose reader has gone must fail with an error rather than
// end the process (a router library's worker thread writes without MSG_NOSIGNAL).
void process_start_setup();
