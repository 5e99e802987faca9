#pragma once
#include <cstring>
#include <string>

#include "app/status_line.h"
#include "args/args_schema.h"
#include "platform/text_copy.h"

// Puts the schema back to its start state and marks the status line, so a test can
// tell whether a load left a text there.
inline void reset_schema_state() {
  std::memset(&g_args_schema, 0, sizeof g_args_schema);
  text_copy(g_args_schema.title, sizeof g_args_schema.title, SCHEMA_DEFAULT_TITLE);
  text_copy(g_status_line, sizeof g_status_line, "PREVIOUS");
}

inline int load_doc(const std::string& doc) { return schema_load_text(doc.data(), doc.size()); }
