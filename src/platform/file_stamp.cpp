/*
 * Treats two file stamps as equal only when size and modification time both match.
 */
#include "platform/file_store.h"

bool fs_same_stamp(const FileStamp& a, const FileStamp& b) {
  return a.size == b.size && a.modified_ns == b.modified_ns;
}
