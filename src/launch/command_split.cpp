// Splitting follows the rules of the Microsoft C runtime, which is what the game ports
// were built with: blanks separate arguments, double quotes group them, backslashes are
// literal except in front of a double quote.
#include "launch/launch_ops.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The program name takes no escapes: a quoted name runs to the next quote.
const char* split_program_name(const char* p, std::vector<std::string>* out) {
  std::string name;
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') name += *p++;
    if (*p == '"') ++p;
  } else {
    while (*p && !is_blank(*p)) name += *p++;
  }
  out->push_back(name);
  return p;
}

// Reads one argument starting at p; returns where it stopped.
const char* split_argument(const char* p, std::string* arg) {
  bool quoted = false;
  while (*p) {
    if (!quoted && is_blank(*p)) break;
    if (*p == '\\') {
      size_t slashes = 0;
      while (*p == '\\') {
        ++slashes;
        ++p;
      }
      if (*p == '"') {
        arg->append(slashes / 2, '\\');
        if (slashes % 2 == 1) {
          *arg += '"';
          ++p;
        }
      } else {
        arg->append(slashes, '\\');
      }
      continue;
    }
    if (*p == '"') {
      if (quoted && p[1] == '"') {
        *arg += '"';
        p += 2;
      } else {
        quoted = !quoted;
        ++p;
      }
      continue;
    }
    *arg += *p++;
  }
  return p;
}

}  // namespace

std::vector<std::string> command_line_split(const char* line) {
  std::vector<std::string> out;
  const char* p = line;
  while (is_blank(*p)) ++p;
  if (*p == '\0') return out;
  p = split_program_name(p, &out);
  for (;;) {
    while (is_blank(*p)) ++p;
    if (*p == '\0') break;
    std::string arg;
    p = split_argument(p, &arg);
    out.push_back(arg);
  }
  return out;
}
