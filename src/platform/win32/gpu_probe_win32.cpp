#include "platform/gpu_probe.h"

// Windows always has a Direct3D device (WARP when there is no graphics card), and SDL's
// Direct3D renderer is the accelerated one to use there.
bool gpu_render_device_present() { return true; }
