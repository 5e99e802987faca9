/*
 * Wraps the Win32 calls that test, create, rename and delete files and folders, taking UTF-8 paths
 * and converting them for each call. The longest part creates a new file under a random name
 * beside a given path and hands it back as a C stream open for binary writing.
 */
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "platform/file_store.h"
#include "platform/random.h"
#include "platform/win32/utf16.h"

bool fs_is_directory(const char* path) {
  DWORD attributes = GetFileAttributesW(utf8_to_utf16(path).c_str());
  // The failure value has all bits set, so it must be ruled out before the directory bit means
  // anything.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool fs_make_directory(const char* path) { return CreateDirectoryW(utf8_to_utf16(path).c_str(), nullptr) != 0; }

FILE* fs_create_unique_file(const char* base_path, char* out_path, size_t out_size) {
  // CREATE_NEW fails when the name exists, so a name found free is ours alone.
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char r[4] = {0, 0, 0, 0};
    platform_random_bytes(r, sizeof r);
    // Bytes 0a, ff and 03 after base "x.cfg" give "x.cfg.part-0aff03".
    int n = std::snprintf(out_path, out_size, "%s.part-%02x%02x%02x", base_path, r[0], r[1], r[2]);
    if (n < 0 || static_cast<size_t>(n) >= out_size) break;
    HANDLE h = CreateFileW(utf8_to_utf16(out_path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      // Only a taken name is worth another draw; other errors would most likely repeat.
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      break;
    }
    // On success the descriptor owns the handle, so later failures close the descriptor, not the
    // handle.
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
      CloseHandle(h);
      DeleteFileW(utf8_to_utf16(out_path).c_str());
      break;
    }
    FILE* file = _fdopen(fd, "wb");
    if (!file) {
      _close(fd);
      DeleteFileW(utf8_to_utf16(out_path).c_str());
      break;
    }
    return file;
  }
  if (out_size > 0) out_path[0] = '\0';
  return nullptr;
}

bool fs_rename_replace(const char* from, const char* to) {
  return MoveFileExW(utf8_to_utf16(from).c_str(), utf8_to_utf16(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool fs_remove_file(const char* path) { return DeleteFileW(utf8_to_utf16(path).c_str()) != 0; }
