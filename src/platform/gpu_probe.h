#pragma once

// True when the machine shows a GPU render device. Without one, every "accelerated"
// renderer is a CPU rasteriser that costs far more than plain software drawing.
bool gpu_render_device_present();
