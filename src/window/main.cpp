// Entry point; the window layer does the work.
#include "window/app_window.h"

int main(int argc, char** argv) { return app_main(argc, argv); }
