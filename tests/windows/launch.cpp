// launch PROGRAM: starts PROGRAM with the command line given, as hexadecimal bytes, in
// CALGRID_COMMAND_LINE_HEX, exactly as typed: no quoting is added and nothing is parsed, so the
// program-name rules can be tried on any raw text. Standard handles are inherited; the exit
// status is the program's.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* hex = std::getenv("CALGRID_COMMAND_LINE_HEX");
  if (argc != 2 || hex == nullptr) return 125;
  std::string commandLine;
  for (const char* p = hex; p[0] != '\0' && p[1] != '\0'; p += 2) {
    const std::string pair(p, 2);
    commandLine.push_back(static_cast<char>(std::strtoul(pair.c_str(), nullptr, 16)));
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessA(argv[1], commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &startup, &process) == 0) {
    return 126;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 127;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
