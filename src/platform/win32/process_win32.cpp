// Child processes through CreateProcessW. The pid handed out is the system's process id;
// the process handle stays here until the exit code was read.
#include <windows.h>

#include <map>
#include <mutex>
#include <string>

#include "platform/process.h"
#include "platform/win32/utf16.h"

namespace {

std::mutex g_lock;
std::map<int, HANDLE> g_children;

// One argument quoted so that the C runtime's splitting gives it back unchanged:
// backslashes are literal except before a quote, where they are doubled.
void append_quoted(std::wstring* line, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    *line += arg;
    return;
  }
  *line += L'"';
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') line->append(backslashes * 2 + 1, L'\\');
    else line->append(backslashes, L'\\');
    backslashes = 0;
    *line += c;
  }
  line->append(backslashes * 2, L'\\');
  *line += L'"';
}

int start(const wchar_t* program, std::wstring line, const char* workdir, int* pid) {
  std::wstring dir = workdir && *workdir ? utf8_to_utf16(workdir) : std::wstring();
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // No handle is inherited (lobby sockets and listeners stay with the launcher), and the
  // game gets its own process group so that Ctrl+C at the launcher's console ends the
  // launcher, not the game.
  BOOL ok = CreateProcessW(program, line.empty() ? nullptr : &line[0], nullptr, nullptr, FALSE,
                           CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT, nullptr,
                           dir.empty() ? nullptr : dir.c_str(), &si, &pi);
  if (!ok) return static_cast<int>(GetLastError());
  CloseHandle(pi.hThread);
  *pid = static_cast<int>(pi.dwProcessId);
  std::lock_guard<std::mutex> hold(g_lock);
  g_children[*pid] = pi.hProcess;
  return 0;
}

}  // namespace

int process_spawn(const char* program, const char* const* argv, const char* workdir, int* pid) {
  std::wstring line;
  for (int i = 0; argv && argv[i]; ++i) {
    if (i) line += L' ';
    append_quoted(&line, utf8_to_utf16(argv[i]));
  }
  std::wstring wprogram = utf8_to_utf16(program);
  return start(wprogram.c_str(), line, workdir, pid);
}

int process_spawn_line(const char* program, const char* command_line, const char* workdir, int* pid) {
  std::wstring wprogram = utf8_to_utf16(program);
  return start(wprogram.c_str(), utf8_to_utf16(command_line), workdir, pid);
}

int process_poll(int pid, int* exit_code) {
  HANDLE h = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_children.find(pid);
    if (it == g_children.end()) {
      *exit_code = 0;
      return 1;
    }
    h = it->second;
  }
  if (WaitForSingleObject(h, 0) == WAIT_TIMEOUT) return 0;
  DWORD code = 0;
  *exit_code = GetExitCodeProcess(h, &code) ? static_cast<int>(code) : 0;
  CloseHandle(h);
  std::lock_guard<std::mutex> hold(g_lock);
  g_children.erase(pid);
  return 1;
}
