// launch PROGRAM: starts PROGRAM with the command line given exactly as typed: no quoting is
// added and nothing is parsed, so the program-name rules can be tried on any raw text. The line
// is CALGRID_COMMAND_LINE_HEX, bytes as hexadecimal, started through CreateProcessA, which
// converts them from the ANSI code page as an 8-bit parent's line is; or
// CALGRID_COMMAND_LINE_UTF16, UTF-16 code units as four hexadecimal digits each, started
// through CreateProcessW unchanged, as a console passes on what was typed (an unpaired
// surrogate included). Standard handles are inherited; the exit status is the program's.
// launch --code-page prints the ANSI code page that Wine has taken from the Unix locale.
// A start that Wine failed before the program ran is tried again (start.h), and each new try is
// announced on standard error as "launch: the start failed (error N) before the program ran;
// try T", which the checks show.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "start.h"

namespace {

int Finish(const PROCESS_INFORMATION& process) {
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 127;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

// Status 126, and why, on standard error, which the checks show.
int CannotStart() {
  std::fprintf(stderr, "launch: CreateProcess failed, error %lu\n", GetLastError());
  return 126;
}

void NoteRetry(DWORD error, int attempt) {
  std::fprintf(stderr, "launch: the start failed (error %lu) before the program ran; try %d\n",
               error, attempt);
}

unsigned long FromHex(const char* digits, std::size_t count) {
  return std::strtoul(std::string(digits, count).c_str(), nullptr, 16);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--code-page") == 0) {
    std::printf("%u\n", GetACP());
    return 0;
  }
  if (argc != 2) return 125;
  STARTUPINFOA startupA{};
  startupA.cb = sizeof startupA;
  STARTUPINFOW startupW{};
  startupW.cb = sizeof startupW;
  PROCESS_INFORMATION process{};
  if (const char* wide = std::getenv("CALGRID_COMMAND_LINE_UTF16")) {
    std::wstring typed;
    for (const char* p = wide; std::strlen(p) >= 4; p += 4) {
      typed.push_back(static_cast<wchar_t>(FromHex(p, 4)));
    }
    const std::string program = argv[1];
    const std::wstring programW(program.begin(), program.end());  // an ASCII path
    // The system may write into the line it is given: each try starts from the line as typed.
    std::wstring commandLine;
    const auto create = [&] {
      commandLine = typed;
      return CreateProcessW(programW.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                            nullptr, nullptr, &startupW, &process);
    };
    if (!start::WithRetries(create, NoteRetry)) return CannotStart();
    return Finish(process);
  }
  const char* hex = std::getenv("CALGRID_COMMAND_LINE_HEX");
  if (hex == nullptr) return 125;
  std::string given;
  for (const char* p = hex; p[0] != '\0' && p[1] != '\0'; p += 2) {
    given.push_back(static_cast<char>(FromHex(p, 2)));
  }
  std::string commandLine;
  const auto create = [&] {
    commandLine = given;
    return CreateProcessA(argv[1], commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startupA, &process);
  };
  if (!start::WithRetries(create, NoteRetry)) return CannotStart();
  return Finish(process);
}
