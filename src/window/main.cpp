// Entry point; the window layer does the work.
#include "platform/startup.h"
#include "window/app_window.h"

int main(int argc, char** argv) {
  platform_startup(&argc, &argv);
  return app_main(argc, argv);
}
