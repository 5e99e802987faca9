// Minimal entry until the window and frame loop are built.
int app_main(int, char**) { return 0; }
