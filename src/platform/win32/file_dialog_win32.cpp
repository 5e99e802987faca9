// The open-file dialog on Windows: GetOpenFileNameW (or the folder browser) runs on a
// worker thread, so the frame loop keeps serving the lobby while the player browses, as
// the dialog program does on other systems. The frame loop polls for the answer.
#include <windows.h>
#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "platform/file_dialog.h"
#include "platform/file_store.h"
#include "platform/text_copy.h"
#include "platform/win32/utf16.h"

namespace {

enum DialogState { IDLE = 0, RUNNING = 1, ANSWERED = 2 };

struct Dialog {
  std::thread worker;
  std::atomic<int> state{IDLE};
  std::atomic<DWORD> thread_id{0};
  FileDialogPurpose purpose = DIALOG_NONE;
  std::mutex lock;
  std::string answer;  // UTF-8; empty when cancelled
};

Dialog g_dialog;

// What the worker needs, copied: the request's texts belong to the caller's frame.
struct Job {
  std::wstring title, filter, initial;
  bool folder = false;
  bool initial_is_folder = false;
};

std::wstring filter_text(const FileDialogRequest& r) {
  // Pairs of label and pattern, each ending in a zero, the list in a second zero.
  std::wstring f;
  if (r.filter_pattern && r.filter_pattern[0]) {
    f += utf8_to_utf16(r.filter_label && r.filter_label[0] ? r.filter_label : r.filter_pattern);
    f += L'\0';
    f += utf8_to_utf16(r.filter_pattern);
    f += L'\0';
    if (r.all_files_filter) f += std::wstring(L"All files\0*.*\0", 14);
  }
  f += L'\0';
  return f;
}

int CALLBACK on_browse_event(HWND window, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data) SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}

std::wstring pick_folder(const Job& job) {
  BROWSEINFOW info{};
  info.lpszTitle = job.title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = on_browse_event;
  info.lParam = job.initial.empty() ? 0 : reinterpret_cast<LPARAM>(job.initial.c_str());
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return std::wstring();
  wchar_t path[MAX_PATH] = L"";
  std::wstring out = SHGetPathFromIDListW(chosen, path) ? path : L"";
  CoTaskMemFree(chosen);
  return out;
}

std::wstring pick_file(const Job& job) {
  std::wstring buffer(32768, L'\0');
  if (!job.initial.empty() && !job.initial_is_folder && job.initial.size() < buffer.size()) {
    job.initial.copy(&buffer[0], job.initial.size());
  }
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = job.filter.size() > 1 ? job.filter.c_str() : nullptr;
  ofn.lpstrFile = &buffer[0];
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrInitialDir = job.initial_is_folder ? job.initial.c_str() : nullptr;
  ofn.lpstrTitle = job.title.empty() ? nullptr : job.title.c_str();
  // NOCHANGEDIR: the launcher's working folder (launcher.cfg, relative game paths) stays.
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (!GetOpenFileNameW(&ofn)) return std::wstring();
  return buffer.c_str();
}

void run(Job job) {
  g_dialog.thread_id = GetCurrentThreadId();
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  std::wstring chosen = job.folder ? pick_folder(job) : pick_file(job);
  if (SUCCEEDED(com)) CoUninitialize();
  {
    std::lock_guard<std::mutex> hold(g_dialog.lock);
    g_dialog.answer = utf16_to_utf8(chosen.c_str());
  }
  g_dialog.state = ANSWERED;
}

BOOL CALLBACK close_window(HWND window, LPARAM) {
  PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

void finish() {
  if (g_dialog.worker.joinable()) g_dialog.worker.join();
  g_dialog.thread_id = 0;
  g_dialog.purpose = DIALOG_NONE;
  std::lock_guard<std::mutex> hold(g_dialog.lock);
  g_dialog.answer.clear();
}

}  // namespace

FileDialogStart file_dialog_start(const FileDialogRequest& request) {
  if (g_dialog.state != IDLE) return DIALOG_START_FAILED;
  Job job;
  job.title = utf8_to_utf16(request.title);
  job.filter = filter_text(request);
  job.initial = utf8_to_utf16(request.initial_path);
  job.folder = request.pick_folder != 0;
  job.initial_is_folder = request.initial_path && fs_is_directory(request.initial_path);
  g_dialog.purpose = request.purpose;
  g_dialog.state = RUNNING;
  try {
    g_dialog.worker = std::thread(run, std::move(job));
  } catch (...) {
    g_dialog.state = IDLE;
    g_dialog.purpose = DIALOG_NONE;
    return DIALOG_START_FAILED;
  }
  return DIALOG_STARTED;
}

int file_dialog_open() { return g_dialog.state != IDLE; }

int file_dialog_poll(FileDialogPurpose* purpose, char* path, int path_size) {
  if (purpose) *purpose = DIALOG_NONE;
  if (path && path_size > 0) path[0] = '\0';
  if (g_dialog.state != ANSWERED) return 0;
  if (purpose) *purpose = g_dialog.purpose;
  {
    std::lock_guard<std::mutex> hold(g_dialog.lock);
    // A path that does not fit is no answer at all.
    if (path && path_size > 0 && g_dialog.answer.size() < static_cast<size_t>(path_size)) {
      text_copy(path, static_cast<size_t>(path_size), g_dialog.answer.c_str());
    }
  }
  finish();
  g_dialog.state = IDLE;
  return 1;
}

void file_dialog_close() {
  if (g_dialog.state == IDLE) return;
  // The dialog goes with the launcher: its windows are asked to close until the worker
  // has returned (the first request may come before the window exists).
  for (int i = 0; i < 200 && g_dialog.state == RUNNING; ++i) {
    DWORD id = g_dialog.thread_id;
    if (id) EnumThreadWindows(id, close_window, 0);
    Sleep(10);
  }
  if (g_dialog.state == RUNNING) {
    g_dialog.worker.detach();  // the process is ending; it must not hang on the dialog
  }
  finish();
  g_dialog.state = IDLE;
}
