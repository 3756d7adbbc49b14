// SPDX-License-Identifier: MIT
// Running a program on Windows: CreateProcess with pipes for the three
// standard handles, fed and drained by threads of their own.
#include <windows.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/support/run.h"

namespace testsupport {
namespace {

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// One argument as the C runtime splits a command line: quoted when it is
// empty or holds a blank or a quote; backslashes before a quote doubled.
void append_argument(std::wstring& line, const std::wstring& arg) {
  if (!line.empty()) line += L' ';
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (const wchar_t ch : arg) {
    if (ch == L'\\') {
      ++backslashes;
      continue;
    }
    if (ch == L'"') backslashes = backslashes * 2 + 1;
    line.append(backslashes, L'\\');
    backslashes = 0;
    line += ch;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// The environment of this process with LC_ALL set to locale.
std::wstring environment_with(const std::string& locale) {
  std::wstring block;
  wchar_t* const own = GetEnvironmentStringsW();
  for (const wchar_t* entry = own; *entry != L'\0'; entry += wcslen(entry) + 1) {
    if (_wcsnicmp(entry, L"LC_ALL=", 7) == 0) continue;
    block.append(entry);
    block += L'\0';
  }
  FreeEnvironmentStringsW(own);
  block += L"LC_ALL=" + wide(locale);
  block += L'\0';
  block += L'\0';
  return block;
}

struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

// A pipe whose end for the child is inherited and whose own end is not.
Pipe make_pipe(bool child_reads) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  Pipe pipe;
  if (!CreatePipe(&pipe.read, &pipe.write, &inherit, 0)) throw std::runtime_error("CreatePipe");
  SetHandleInformation(child_reads ? pipe.write : pipe.read, HANDLE_FLAG_INHERIT, 0);
  return pipe;
}

void close(HANDLE& handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = nullptr;
}

void drain(HANDLE from, std::string& into) {
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0) into.append(buffer, got);
}

}  // namespace

RunResult run_program(const std::string& exe, const std::vector<std::string>& args,
                      const RunOptions& options) {
  if (options.file_size_limit >= 0) throw std::runtime_error("Windows has no file-size limit");

  Pipe in = make_pipe(true);
  Pipe out = make_pipe(false);
  Pipe err = make_pipe(false);
  HANDLE out_file = nullptr;
  if (!options.stdout_path.empty()) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    out_file = CreateFileW(wide(options.stdout_path).c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out_file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open stdout_path");
  }

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = options.close_stdin ? nullptr : in.read;
  startup.hStdOutput = options.close_stdout ? nullptr : out_file != nullptr ? out_file : out.write;
  startup.hStdError = err.write;

  std::wstring line;
  append_argument(line, wide(exe));
  for (const std::string& arg : args) append_argument(line, wide(arg));
  std::wstring environment = environment_with(options.locale);
  const std::wstring cwd = wide(options.cwd);

  // A job: the memory limit, and the whole tree ended on a timeout.
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (options.memory_limit >= 0 && job != nullptr) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit = {};
    limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    limit.ProcessMemoryLimit = static_cast<SIZE_T>(options.memory_limit);
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limit, sizeof limit);
  }

  // Under wine a process now and then fails to be made when the machine
  // is loaded, before the program runs at all; that says nothing of the
  // program, so making it is tried a few times. The program itself runs
  // once.
  PROCESS_INFORMATION process = {};
  constexpr int kAttempts = 5;
  BOOL started = FALSE;
  DWORD why = 0;
  for (int attempt = 1; attempt <= kAttempts && !started; ++attempt) {
    started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                             CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED, environment.data(),
                             cwd.empty() ? nullptr : cwd.c_str(), &startup, &process);
    if (!started) {
      why = GetLastError();
      Sleep(100 * attempt);
    }
  }
  close(in.read);
  close(out.write);
  close(err.write);
  close(out_file);
  RunResult result;
  if (!started) {
    close(in.write);
    close(out.read);
    close(err.read);
    if (job != nullptr) CloseHandle(job);
    result.exit_code = 127;  // as a failed exec
    result.err = "CreateProcess failed " + std::to_string(kAttempts) + " times, last error " +
                 std::to_string(why);
    return result;
  }
  if (job != nullptr) AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);

  std::thread feeder([&] {
    size_t written = 0;
    while (written < options.input.size()) {
      DWORD put = 0;
      const auto chunk = static_cast<DWORD>(std::min<size_t>(options.input.size() - written, 65536));
      if (!WriteFile(in.write, options.input.data() + written, chunk, &put, nullptr)) break;
      written += put;
    }
    close(in.write);
  });
  std::thread out_reader([&] { drain(out.read, result.out); });
  std::thread err_reader([&] { drain(err.read, result.err); });

  const DWORD waited =
      WaitForSingleObject(process.hProcess, static_cast<DWORD>(options.timeout_seconds) * 1000);
  const bool killed = waited != WAIT_OBJECT_0;
  if (killed) {
    if (job != nullptr) TerminateJobObject(job, 1);
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  // The pipes end when every process that holds them has: a child of the
  // program that still holds one is ended with the job.
  if (job != nullptr) TerminateJobObject(job, 1);
  feeder.join();
  out_reader.join();
  err_reader.join();
  close(out.read);
  close(err.read);

  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  if (job != nullptr) CloseHandle(job);
  if (killed) {
    result.exit_code = -1;
  } else if (code == STATUS_CONTROL_C_EXIT) {
    result.term_signal = SIGINT;  // ended as Ctrl-C ends a program
  } else {
    result.exit_code = static_cast<int>(code);
  }
  return result;
}

}  // namespace testsupport
