#include "platform/gpu_probe.h"

#include <dirent.h>

#include <cstring>

// The kernel's DRM render nodes (/dev/dri/renderD128 and up), or a primary card node.
bool gpu_render_device_present() {
  DIR* dir = opendir("/dev/dri");
  if (!dir) return false;
  bool found = false;
  while (dirent* e = readdir(dir)) {
    if (std::strncmp(e->d_name, "renderD", 7) == 0 || std::strncmp(e->d_name, "card", 4) == 0) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}
