#pragma once

// The first call of main: sets the process up as the system needs and hands back the
// arguments as UTF-8 (Windows gives them in UTF-16; there the program, a GUI one, also
// joins the console it was started from when it has arguments, so host, join, --help and
// --version print there, and gives that console its code page back when it ends).
void platform_startup(int* argc, char*** argv);
