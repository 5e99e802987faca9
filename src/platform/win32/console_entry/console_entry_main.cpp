// talvex-launcher.com: the console program that cmd.exe and PowerShell run for the bare
// name "talvex-launcher" (.com comes before .exe in PATHEXT). The launcher itself is a
// window program, which a shell starts and then forgets: the prompt would come back at
// once and the shell would read the same keys as the console mode. This program starts
// talvex-launcher.exe beside it with the same arguments and waits for it, so the shell
// waits too; the launcher joins this program's console (AttachConsole of its parent) and
// reads and writes it itself, through the standard streams handed on to it. Afterwards
// the console gets back the code pages and input mode it had, even when the launcher did
// not end normally, and the launcher's exit code becomes this program's.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

// Ctrl+C and Ctrl+Break reach every program of the console: the launcher answers them
// (it quits normally); this one only keeps waiting for it.
BOOL WINAPI leave_it_to_the_launcher(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

std::wstring own_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return L"";
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// talvex-launcher.exe in this program's folder, under this program's own name.
std::wstring launcher_path() {
  std::wstring path = own_path();
  size_t dot = path.find_last_of(L'.');
  size_t slash = path.find_last_of(L"\\/");
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) dot = path.size();
  return path.substr(0, dot) + L".exe";
}

// The arguments exactly as typed: everything after the program's own name, which the
// Windows rules end at the closing quote or at the first blank.
const wchar_t* arguments_as_typed(const wchar_t* line) {
  if (*line == L'"') {
    ++line;
    while (*line && *line != L'"') ++line;
    if (*line) ++line;
  } else {
    while (*line && *line != L' ' && *line != L'\t') ++line;
  }
  return line;
}

// The launcher gets this program's standard streams as they are (inheritable copies), the
// console's or what the shell redirected: its C runtime takes them up as it starts, which
// streams reopened later by name do not always manage (Wine's runtime cannot at all).
HANDLE handed_on(DWORD which) {
  HANDLE h = GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS)) {
    return nullptr;
  }
  return copy;
}

struct ConsoleState {
  UINT input_cp = 0;
  UINT output_cp = 0;
  HANDLE input = nullptr;
  DWORD input_mode = 0;
  bool has_input_mode = false;

  void save() {
    input_cp = GetConsoleCP();
    output_cp = GetConsoleOutputCP();
    input = GetStdHandle(STD_INPUT_HANDLE);
    has_input_mode = input && input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &input_mode);
  }
  void restore() const {
    if (input_cp) SetConsoleCP(input_cp);
    if (output_cp) SetConsoleOutputCP(output_cp);
    if (has_input_mode) SetConsoleMode(input, input_mode);
  }
};

void say_failure(const std::wstring& exe) {
  DWORD code = GetLastError();
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                     FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = L"talvex-launcher: cannot start " + exe + L": " +
                         (text ? text : L"error " + std::to_wstring(code)) + L"\r\n";
  if (text) LocalFree(text);
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  DWORD mode = 0;
  if (GetConsoleMode(err, &mode)) {
    WriteConsoleW(err, message.c_str(), static_cast<DWORD>(message.size()), &written, nullptr);
  } else {
    int n = WideCharToMultiByte(CP_UTF8, 0, message.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(n > 0 ? n : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, message.c_str(), -1, &bytes[0], n, nullptr, nullptr);
    WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size() - 1), &written, nullptr);
  }
}

}  // namespace

int main() {
  std::wstring exe = launcher_path();
  std::wstring line = L"\"" + exe + L"\"" + arguments_as_typed(GetCommandLineW());
  SetConsoleCtrlHandler(leave_it_to_the_launcher, TRUE);

  STARTUPINFOW start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = handed_on(STD_INPUT_HANDLE);
  start.hStdOutput = handed_on(STD_OUTPUT_HANDLE);
  start.hStdError = handed_on(STD_ERROR_HANDLE);
  ConsoleState console;
  console.save();
  PROCESS_INFORMATION child = {};
  if (!CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                      &child)) {
    say_failure(exe);
    return 1;
  }
  CloseHandle(child.hThread);
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hProcess);
  console.restore();
  return static_cast<int>(code);
}
