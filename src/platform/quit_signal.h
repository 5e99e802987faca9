#pragma once

// SIGINT and SIGTERM become a quit request that the frame loop picks up, so an
// interrupted launcher still leaves the lobby and saves its settings.
void quit_signal_install();
int quit_signal_pending();
