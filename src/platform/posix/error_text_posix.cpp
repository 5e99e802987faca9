#include <cstring>

#include "platform/error_text.h"
#include "platform/text_copy.h"

namespace {
// strerror_r comes in two shapes (GNU returns the text, XSI fills the buffer); either way
// the caller gets the text in its own buffer, never a shared static one.
[[maybe_unused]] const char* reason_of(int rc, const char* buf) { return rc == 0 ? buf : "unknown error"; }
[[maybe_unused]] const char* reason_of(const char* text, const char*) { return text ? text : "unknown error"; }
}  // namespace

void error_text(int err, char* out, size_t size) {
  char buf[256] = "";
  text_copy(out, size, reason_of(strerror_r(err, buf, sizeof buf), buf));
}
