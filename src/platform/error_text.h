#pragma once
#include <cstddef>

// The system's own reason text for a native error number ("Permission denied").
void error_text(int err, char* out, size_t size);
