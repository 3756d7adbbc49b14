// SPDX-License-Identifier: MIT
// The ending events on Windows: the console's control events, taken by a
// console control handler. The system runs it on a thread of its own; a
// block (EndingSignalsBlocked) is a critical section that the handler
// enters before it calls the program's handler, so that it waits for a
// step in progress to finish, as a blocked signal waits on POSIX systems.
#include <signal.h>
#include <windows.h>

#include "common/ending_signals.h"
#include "common/windows_text.h"

namespace suite {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGBREAK, SIGTERM};

CRITICAL_SECTION& handler_lock() {
  static CRITICAL_SECTION* const lock = [] {
    auto* made = new CRITICAL_SECTION;
    ::InitializeCriticalSection(made);
    return made;
  }();
  return *lock;
}

// The program's handlers, the last installed on top: with the lock above,
// the one state of this file, since the system's handler thread can be
// handed nothing else.
constexpr int kMaxHandlers = 8;
void (*handlers[kMaxHandlers])(int) = {};
int handler_count = 0;

int left_alone = 0;

int signal_of(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      return SIGINT;
    case CTRL_BREAK_EVENT:
      return SIGBREAK;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      return SIGTERM;
    default:
      return 0;
  }
}

BOOL WINAPI on_console_event(DWORD event) {
  const int sig = signal_of(event);
  if (sig == 0 || sig == left_alone) return FALSE;
  ::EnterCriticalSection(&handler_lock());  // left only by the program's end
  if (handler_count == 0) {
    ::LeaveCriticalSection(&handler_lock());
    return FALSE;  // the next handler, or the system's: the program ends
  }
  handlers[handler_count - 1](sig);
  end_by_signal(sig);  // a handler that came back
  return TRUE;
}

int delete_file(const char* name) { return ::DeleteFileW(wide_text(name).c_str()) ? 0 : -1; }

}  // namespace

std::span<const int> ending_signals() { return kEndingSignals; }

void leave_ending_signal_alone_for_testing(int sig) { left_alone = sig; }

struct EndingSignalHandlers::Saved {
  bool installed = false;
};

EndingSignalHandlers::EndingSignalHandlers(void (*handler)(int)) : saved_(new Saved) {
  EndingSignalsBlocked blocked;
  if (handler_count == kMaxHandlers) return;
  if (handler_count == 0 && !::SetConsoleCtrlHandler(on_console_event, TRUE)) return;
  handlers[handler_count++] = handler;
  saved_->installed = true;
}

EndingSignalHandlers::~EndingSignalHandlers() {
  if (!saved_->installed) return;
  EndingSignalsBlocked blocked;
  if (--handler_count == 0) ::SetConsoleCtrlHandler(on_console_event, FALSE);
}

FileSizeLimitAsWriteError::FileSizeLimitAsWriteError() = default;
FileSizeLimitAsWriteError::~FileSizeLimitAsWriteError() = default;

void end_by_signal(int) {
  ::EnterCriticalSection(&handler_lock());
  remove_watched_files(delete_file);
  // As the system ends a program on Ctrl-C: at once, without running the
  // program's exit code on a thread that is not its own.
  ::TerminateProcess(::GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
}

EndingSignalsBlocked::EndingSignalsBlocked() { ::EnterCriticalSection(&handler_lock()); }

EndingSignalsBlocked::~EndingSignalsBlocked() { ::LeaveCriticalSection(&handler_lock()); }

}  // namespace suite
