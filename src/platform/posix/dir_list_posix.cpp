/*
 * Lists the files or the folders of one directory through a shared reader, which the two public
 * functions call with opposite flags.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "platform/dir_list.h"

namespace {
bool list_entries(const char* dir, bool folders, std::vector<std::string>* names) {
  names->clear();
  std::string base = dir && *dir ? dir : ".";
  DIR* d = opendir(base.c_str());
  if (!d) return false;
  while (struct dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string full = base + "/" + name;
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder, and a link whose target is
    // gone is skipped.
    if (stat(full.c_str(), &st) != 0 || S_ISDIR(st.st_mode) != folders) continue;
    names->push_back(name);
  }
  closedir(d);
  std::sort(names->begin(), names->end());
  return true;
}
}  // namespace

bool dir_list_files(const char* dir, std::vector<std::string>* names) {
  return list_entries(dir, false, names);
}

bool dir_list_folders(const char* dir, std::vector<std::string>* names) {
  return list_entries(dir, true, names);
}
