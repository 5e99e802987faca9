#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "platform/dir_list.h"

bool dir_list_files(const char* dir, std::vector<std::string>* names) {
  names->clear();
  std::string base = dir && *dir ? dir : ".";
  DIR* d = opendir(base.c_str());
  if (!d) return false;
  while (struct dirent* e = readdir(d)) {
    std::string full = base + "/" + e->d_name;
    struct stat st;
    if (stat(full.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    names->push_back(e->d_name);
  }
  closedir(d);
  std::sort(names->begin(), names->end());
  return true;
}
