// Readable names for the known DUKE3D.GRP releases, by size. Only for showing: which
// files are the same is decided by their digests.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "lobby/fingerprint.h"
#include "platform/text_copy.h"

namespace {
// Maps a file size to a display name by scanning one process-wide table. The first lookup fills
// it, from TALVEX_GRP_TABLE when that is set and not empty, else from the built-in list, and later
// lookups reuse it until grp_names_use puts in another table or has it chosen afresh.
const GrpName BUILT_IN[] = {
    {11035779, "shareware 1.3D"},
    {26524524, "registered 1.3D"},
    {44356548, "Atomic 1.4/1.5"},
};

struct Table {
  std::vector<long long> sizes;
  std::vector<std::string> names;
};

// Held by both public functions around their use of the table; the helpers below rely on that and
// must not lock it again.
std::mutex g_table_lock;
bool g_table_ready = false;
Table g_table;

void use_entries(const GrpName* table, size_t count) {
  g_table = Table{};
  for (size_t i = 0; i < count; ++i) {
    g_table.sizes.push_back(table[i].size);
    g_table.names.emplace_back(table[i].name);
  }
}

// "SIZE=NAME,SIZE=NAME": entries that do not read as that are skipped.
void use_environment(const char* text) {
  g_table = Table{};
  std::string all(text);
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(',', start);
    if (end == std::string::npos) end = all.size();
    std::string entry = all.substr(start, end - start);
    size_t eq = entry.find('=');
    char* stop = nullptr;
    long long size = eq == std::string::npos ? -1 : std::strtoll(entry.c_str(), &stop, 10);
    // The number must run right up to the '=': "12=abc" is taken as size 12, while "12x=abc" stops
    // at the x and is skipped, as is an entry with an empty name.
    if (size > 0 && stop == entry.c_str() + eq && eq + 1 < entry.size()) {
      g_table.sizes.push_back(size);
      g_table.names.push_back(entry.substr(eq + 1));
    }
    start = end + 1;
  }
}

void ensure_table() {
  if (g_table_ready) return;
  const char* env = std::getenv("TALVEX_GRP_TABLE");
  if (env && env[0]) {
    use_environment(env);
  } else {
    use_entries(BUILT_IN, sizeof BUILT_IN / sizeof BUILT_IN[0]);
  }
  g_table_ready = true;
}
}  // namespace

void grp_names_use(const GrpName* table, size_t count) {
  std::lock_guard<std::mutex> hold(g_table_lock);
  // With a null table this stays false, so the next lookup fills the table anew.
  g_table_ready = false;
  if (!table) return;
  use_entries(table, count);
  g_table_ready = true;
}

void grp_name_for_size(long long size, char* out, size_t out_size) {
  std::lock_guard<std::mutex> hold(g_table_lock);
  ensure_table();
  for (size_t i = 0; i < g_table.sizes.size(); ++i) {
    if (g_table.sizes[i] == size) {
      text_copy(out, out_size, g_table.names[i].c_str());
      return;
    }
  }
  std::snprintf(out, out_size, "GRP of %lld bytes", size);
}
