#pragma once

// Console mode: the terminal the program was started from, beside the window.
void console_start();
void console_poll();
void console_auto_ready();
void console_stop();  // restores the terminal; safe to call more than once
