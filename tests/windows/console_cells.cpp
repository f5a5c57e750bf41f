// console_cells PROGRAM SETTING...: lays out a console screen buffer, starts PROGRAM with the
// standard handles a case asks for, and prints back every cell of the buffer, its attributes,
// the cursor, the exit status and what any file or pipe received. It must run in a console
// (under Wine: with a pseudo-terminal as its standard input); its own standard output is the
// report, so it should be a pipe or a file.
//
// Settings, each one argument:
//   size=W,H        the buffer's size in cells (the window shrinks to fit it first)
//   cursor=X,Y      where the cursor is when the program starts, counted from 0
//   attributes=HEX  the buffer's text attributes, given to every cell before the run
//   row=Y:HEX       the characters of row Y before the run, as hexadecimal bytes
//   line=HEX        the program's command line as an 8-bit parent gives it, hexadecimal
//                   bytes, started through CreateProcessA (which converts them from the ANSI
//                   code page)
//   wide-line=HEX   the command line exactly as typed: UTF-16 code units, four hexadecimal
//                   digits each, started through CreateProcessW
//   out=KIND err=KIND  standard output and standard error: console (the buffer), other (a
//                   second buffer of the same console, laid out the same), file, pipe, gone (a
//                   pipe whose reader closed before the start), none (no handle at all) or
//                   invalid (INVALID_HANDLE_VALUE)
//
// Report, one item a line: "status N"; for the buffer, "size W H", "cursor X Y", "attributes
// HEX" and "row Y CHARS ATTRS" (each cell's character as the UTF-16 code unit that
// ReadConsoleOutputCharacterW gives back, and its attributes, four hexadecimal digits a cell),
// and the same items prefixed "other-" for a second buffer; "out HEX" and "err HEX" for a file
// or a pipe, as bytes; "code-page N", the ANSI code page; and "write-error CODE HEX": the error,
// and the system's description of it in UTF-16 code units, that a write to the case's standard
// output handle gives here. A start that Wine failed before the program ran, and that was tried
// again, is reported as "retry WHAT ERROR TRY" before the try it announces (see start.h).
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "start.h"

namespace {

std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    const std::string pair(hex.substr(i, 2));
    bytes.push_back(static_cast<char>(std::strtoul(pair.c_str(), nullptr, 16)));
  }
  return bytes;
}

std::wstring FromWideHex(std::string_view hex) {
  std::wstring units;
  for (std::size_t i = 0; i + 3 < hex.size(); i += 4) {
    const std::string four(hex.substr(i, 4));
    units.push_back(static_cast<wchar_t>(std::strtoul(four.c_str(), nullptr, 16)));
  }
  return units;
}

std::string ToHex(std::string_view bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    hex.push_back(Digits[code >> 4]);
    hex.push_back(Digits[code & 15]);
  }
  return hex;
}

std::string ToHex(std::wstring_view units) {
  std::string hex;
  for (const wchar_t unit : units) {
    char four[5];
    std::snprintf(four, sizeof four, "%04x", static_cast<unsigned>(unit));
    hex += four;
  }
  return hex;
}

struct Setting {
  COORD size{24, 4};
  COORD cursor{0, 0};
  WORD attributes = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  std::vector<std::pair<SHORT, std::string>> rows;
  std::string commandLine;
  std::wstring wideCommandLine;
  bool wide = false;
  std::string out = "console";
  std::string err = "console";
};

COORD ParsePair(std::string_view text) {
  const std::string both(text);
  char* rest = nullptr;
  const long x = std::strtol(both.c_str(), &rest, 10);
  const long y = std::strtol(rest + 1, nullptr, 10);
  return COORD{static_cast<SHORT>(x), static_cast<SHORT>(y)};
}

bool ParseSetting(Setting& setting, std::string_view argument) {
  const std::size_t equals = argument.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view key = argument.substr(0, equals);
  const std::string_view value = argument.substr(equals + 1);
  if (key == "size") {
    setting.size = ParsePair(value);
  } else if (key == "cursor") {
    setting.cursor = ParsePair(value);
  } else if (key == "attributes") {
    setting.attributes = static_cast<WORD>(std::strtoul(std::string(value).c_str(), nullptr, 16));
  } else if (key == "row") {
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos) return false;
    setting.rows.emplace_back(
        static_cast<SHORT>(std::atoi(std::string(value.substr(0, colon)).c_str())),
        FromHex(value.substr(colon + 1)));
  } else if (key == "line") {
    setting.commandLine = FromHex(value);
  } else if (key == "wide-line") {
    setting.wideCommandLine = FromWideHex(value);
    setting.wide = true;
  } else if (key == "out") {
    setting.out = value;
  } else if (key == "err") {
    setting.err = value;
  } else {
    return false;
  }
  return true;
}

void Fail(const char* what) {
  std::printf("harness-error %s %lu\n", what, GetLastError());
  std::exit(125);
}

void NoteRetry(const char* what, DWORD error, int attempt) {
  std::printf("retry %s %lu %d\n", what, error, attempt);
}

// A new screen buffer of the case's size, colours, rows and cursor. The window has to shrink
// first: a buffer may not be made smaller than the window that shows it.
HANDLE MakeScreenBuffer(const Setting& setting) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE buffer =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                &inheritable, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (buffer == INVALID_HANDLE_VALUE) Fail("CreateConsoleScreenBuffer");
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(buffer, &info) == 0) Fail("GetConsoleScreenBufferInfo");
  const SMALL_RECT window = {0, 0, static_cast<SHORT>(std::min(setting.size.X, info.dwSize.X) - 1),
                             static_cast<SHORT>(std::min(setting.size.Y, info.dwSize.Y) - 1)};
  if (SetConsoleWindowInfo(buffer, TRUE, &window) == 0) Fail("SetConsoleWindowInfo");
  if (SetConsoleScreenBufferSize(buffer, setting.size) == 0) Fail("SetConsoleScreenBufferSize");
  if (SetConsoleTextAttribute(buffer, setting.attributes) == 0) Fail("SetConsoleTextAttribute");
  const auto cells = static_cast<DWORD>(setting.size.X * setting.size.Y);
  DWORD done = 0;
  FillConsoleOutputCharacterA(buffer, ' ', cells, COORD{0, 0}, &done);
  FillConsoleOutputAttribute(buffer, setting.attributes, cells, COORD{0, 0}, &done);
  for (const auto& [y, text] : setting.rows) {
    WriteConsoleOutputCharacterA(buffer, text.data(), static_cast<DWORD>(text.size()), COORD{0, y},
                                 &done);
  }
  if (SetConsoleCursorPosition(buffer, setting.cursor) == 0) Fail("SetConsoleCursorPosition");
  return buffer;
}

// One standard handle of the program and what the harness needs to read it back afterwards.
struct Stream {
  HANDLE child = nullptr;     // what the program is given
  HANDLE readBack = nullptr;  // the file, or the reading end of a pipe
  HANDLE reader = nullptr;    // the thread that drains a pipe while the program runs
  std::string received;
};

DWORD WINAPI DrainPipe(void* context) {
  auto* stream = static_cast<Stream*>(context);
  char chunk[4096];
  DWORD n = 0;
  while (ReadFile(stream->readBack, chunk, sizeof chunk, &n, nullptr) != 0 && n > 0) {
    stream->received.append(chunk, n);
  }
  return 0;
}

void OpenStream(Stream& stream, const std::string& kind, HANDLE buffer, HANDLE other) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  if (kind == "console") {
    stream.child = buffer;
  } else if (kind == "other") {
    stream.child = other;
  } else if (kind == "file") {
    char directory[MAX_PATH];
    char path[MAX_PATH];
    if (GetTempPathA(MAX_PATH, directory) == 0 ||
        GetTempFileNameA(directory, "cgc", 0, path) == 0) {
      Fail("GetTempFileNameA");
    }
    stream.child = CreateFileA(path, GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (stream.child == INVALID_HANDLE_VALUE) Fail("CreateFileA");
    stream.readBack = stream.child;
  } else if (kind == "pipe" || kind == "gone") {
    HANDLE read = nullptr;
    if (CreatePipe(&read, &stream.child, &inheritable, 65536) == 0) Fail("CreatePipe");
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    if (kind == "gone") {
      CloseHandle(read);
    } else {
      stream.readBack = read;
      stream.reader = CreateThread(nullptr, 0, DrainPipe, &stream, 0, nullptr);
    }
  } else if (kind == "none") {
    stream.child = nullptr;
  } else if (kind == "invalid") {
    stream.child = INVALID_HANDLE_VALUE;
  } else {
    Fail("unknown stream kind");
  }
}

// What the program was sent, once it has ended. The harness's own end of a pipe is closed
// first, so that the drain sees the end of the stream.
void CloseStream(Stream& stream, const std::string& kind) {
  if (kind == "file") {
    SetFilePointer(stream.readBack, 0, nullptr, FILE_BEGIN);
    char chunk[4096];
    DWORD n = 0;
    while (ReadFile(stream.readBack, chunk, sizeof chunk, &n, nullptr) != 0 && n > 0) {
      stream.received.append(chunk, n);
    }
  } else if (kind == "pipe") {
    CloseHandle(stream.child);
    WaitForSingleObject(stream.reader, INFINITE);
  }
}

std::wstring DescriptionOf(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring description = length > 0 ? std::wstring(text, length) : std::wstring();
  LocalFree(text);
  return description;
}

// The error, and the system's own words for it, that a write to this handle gives here, so
// that the program's message is checked against what the system says rather than a copy.
void ReportWriteError(const std::string& kind, HANDLE handle) {
  if (kind != "none" && kind != "invalid" && kind != "gone") return;
  DWORD written = 0;
  if (WriteFile(handle, "x", 1, &written, nullptr) != 0) {
    std::printf("write-error 0 \n");
    return;
  }
  const DWORD error = GetLastError();
  std::printf("write-error %lu %s\n", error, ToHex(DescriptionOf(error)).c_str());
}

void ReportBuffer(const char* prefix, HANDLE buffer) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(buffer, &info) == 0) Fail("GetConsoleScreenBufferInfo");
  std::printf("%ssize %d %d\n", prefix, info.dwSize.X, info.dwSize.Y);
  std::printf("%scursor %d %d\n", prefix, info.dwCursorPosition.X, info.dwCursorPosition.Y);
  std::printf("%sattributes %04x\n", prefix, info.wAttributes);
  const auto width = static_cast<DWORD>(info.dwSize.X);
  std::wstring characters(width, L'\0');
  std::vector<WORD> attributes(width);
  for (SHORT y = 0; y < info.dwSize.Y; ++y) {
    DWORD read = 0;
    ReadConsoleOutputCharacterW(buffer, characters.data(), width, COORD{0, y}, &read);
    ReadConsoleOutputAttribute(buffer, attributes.data(), width, COORD{0, y}, &read);
    std::printf("%srow %d %s ", prefix, y, ToHex(characters).c_str());
    for (const WORD a : attributes) std::printf("%04x", a);
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 125;
  // The report's first line, out before anything is started: a run whose report lacks it never
  // got here, since Wine failed the harness's own start, and only such a run is tried again.
  std::printf("harness-started\n");
  std::fflush(stdout);
  Setting setting;
  for (int i = 2; i < argc; ++i) {
    if (!ParseSetting(setting, argv[i])) {
      std::printf("harness-error setting %s\n", argv[i]);
      return 125;
    }
  }
  const bool useOther = setting.out == "other" || setting.err == "other";
  HANDLE buffer = MakeScreenBuffer(setting);
  HANDLE other = useOther ? MakeScreenBuffer(setting) : nullptr;
  Stream out;
  Stream err;
  OpenStream(out, setting.out, buffer, other);
  OpenStream(err, setting.err, buffer, other);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = out.child;
  startup.hStdError = err.child;
  PROCESS_INFORMATION process{};
  if (setting.wide) {
    STARTUPINFOW startupW{};
    startupW.cb = sizeof startupW;
    startupW.dwFlags = startup.dwFlags;
    startupW.hStdInput = startup.hStdInput;
    startupW.hStdOutput = startup.hStdOutput;
    startupW.hStdError = startup.hStdError;
    const std::string program = argv[1];
    const std::wstring programW(program.begin(), program.end());  // an ASCII path
    // The system may write into the line it is given: each try starts from the case's own.
    std::wstring commandLine;
    const auto create = [&] {
      commandLine = setting.wideCommandLine;
      return CreateProcessW(programW.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                            nullptr, nullptr, &startupW, &process);
    };
    if (!start::WithRetries(create, [](DWORD error, int attempt) {
          NoteRetry("CreateProcessW", error, attempt);
        })) {
      Fail("CreateProcessW");
    }
  } else {
    std::string commandLine;
    const auto create = [&] {
      commandLine = setting.commandLine;
      return CreateProcessA(argv[1], commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                            nullptr, &startup, &process);
    };
    if (!start::WithRetries(create, [](DWORD error, int attempt) {
          NoteRetry("CreateProcessA", error, attempt);
        })) {
      Fail("CreateProcessA");
    }
  }
  DWORD status = 0;
  // However long a busy machine takes: a hang is ctest's to end, not a time-out's here.
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  ReportWriteError(setting.out, out.child);
  CloseStream(out, setting.out);
  CloseStream(err, setting.err);

  std::printf("status %lu\n", status);
  std::printf("code-page %u\n", GetACP());
  ReportBuffer("", buffer);
  if (useOther) ReportBuffer("other-", other);
  if (setting.out == "file" || setting.out == "pipe") {
    std::printf("out %s\n", ToHex(out.received).c_str());
  }
  if (setting.err == "file" || setting.err == "pipe") {
    std::printf("err %s\n", ToHex(err.received).c_str());
  }
  return 0;
}
