// The Windows console host. Messages are put into the console's screen cells at the cursor
// rather than written to a stream, so they can never end up in a redirected file or pipe.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <array>
#include <memory>

#include "arguments.h"
#include "host.h"

namespace calgrid {
namespace {

// Light grey on black, whatever colours the console is set to.
constexpr WORD MessageColours = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;

HANDLE HandleOf(const ConsoleChannel& channel) {
  return reinterpret_cast<HANDLE>(channel.handle);  // NOLINT(performance-no-int-to-ptr)
}

// The cursor to column 1 of the next row; on the buffer's last row the contents scroll up one
// row instead and the cursor stays on that row, which comes in blank.
void NextRow(HANDLE console, const CONSOLE_SCREEN_BUFFER_INFO& info, COORD& cursor) {
  cursor.X = 0;
  if (cursor.Y + 1 < info.dwSize.Y) {
    ++cursor.Y;
    return;
  }
  if (info.dwSize.Y == 1) {
    // Nothing is left to move up: the one row scrolls out of sight, which is blanking it. (A
    // scroll of the rows below the first would name an empty rectangle and do nothing.)
    DWORD done = 0;
    const auto width = static_cast<DWORD>(info.dwSize.X);
    FillConsoleOutputCharacterA(console, ' ', width, COORD{0, 0}, &done);
    FillConsoleOutputAttribute(console, MessageColours, width, COORD{0, 0}, &done);
    return;
  }
  const SMALL_RECT below = {0, 1, static_cast<SHORT>(info.dwSize.X - 1),
                            static_cast<SHORT>(info.dwSize.Y - 1)};
  CHAR_INFO blank{};
  blank.Char.AsciiChar = ' ';
  blank.Attributes = MessageColours;
  ScrollConsoleScreenBufferA(console, &below, nullptr, COORD{0, 0}, &blank);
}

// Puts text into the cells from the cursor on, wrapping at the right edge; control characters
// go into cells like any other, so they show instead of acting.
void WriteConsoleMessage(HANDLE console, const CONSOLE_SCREEN_BUFFER_INFO& info, COORD& cursor,
                         std::string_view text) {
  while (!text.empty()) {
    const auto room = static_cast<std::size_t>(info.dwSize.X - cursor.X);
    const std::size_t n = std::min(room, text.size());
    const auto cells = std::make_unique<CHAR_INFO[]>(n);
    for (std::size_t i = 0; i < n; ++i) {
      cells[i].Char.AsciiChar = text[i];
      cells[i].Attributes = MessageColours;
    }
    const auto count = static_cast<SHORT>(n);
    SMALL_RECT region = {cursor.X, cursor.Y, static_cast<SHORT>(cursor.X + count - 1), cursor.Y};
    WriteConsoleOutputA(console, cells.get(), COORD{count, 1}, COORD{0, 0}, &region);
    cursor.X = static_cast<SHORT>(cursor.X + count);
    text.remove_prefix(n);
    if (cursor.X >= info.dwSize.X) NextRow(console, info, cursor);
  }
}

// "error " and the number, for a code that the system has no text for.
TextBuffer ErrorNumberText(DWORD error) {
  std::array<char, 10> digits{};  // 4294967295 has ten
  std::size_t start = digits.size();
  do {
    digits[--start] = static_cast<char>('0' + error % 10);
    error /= 10;
  } while (error != 0);
  return MakeText("error ", {digits.data() + start, digits.size() - start});
}

TextBuffer DescriptionOf(DWORD error) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string_view description(text, length);
  // The system's texts end in a line end, which the console line supplies itself.
  while (!description.empty() && (description.back() == '\n' || description.back() == '\r')) {
    description.remove_suffix(1);
  }
  TextBuffer result = length > 0 ? MakeText(description) : ErrorNumberText(error);
  LocalFree(text);
  return result;
}

}  // namespace

ConsoleChannel FindConsoleChannel() {
  for (const DWORD stream : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE handle = GetStdHandle(stream);
    DWORD mode = 0;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0) {
      return {reinterpret_cast<std::intptr_t>(handle), true};
    }
  }
  return {0, false};
}

TextBuffer ReadCommandTail(int /*argc*/, const char* const* /*argv*/) {
  const char* commandLine = GetCommandLineA();
  return MakeText(CommandTailFromCommandLine(commandLine != nullptr ? commandLine : ""));
}

CivilDate ReadLocalDate() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay};
}

TextBuffer WriteStandardOutput(std::string_view bytes) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  while (!bytes.empty()) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
    DWORD written = 0;
    if (WriteFile(output, bytes.data(), chunk, &written, nullptr) == 0) {
      const DWORD error = GetLastError();
      // A reader that has gone: nobody is left to miss the calendar. A pipe whose other end
      // is no longer connected (as Wine reports a closed reader) is the same case.
      if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA ||
          error == ERROR_PIPE_NOT_CONNECTED) {
        return {};
      }
      return DescriptionOf(error);
    }
    if (written == 0) return DescriptionOf(ERROR_WRITE_FAULT);
    bytes.remove_prefix(written);
  }
  return {};
}

void WriteConsoleLine(const ConsoleChannel& channel, std::string_view message) {
  HANDLE console = HandleOf(channel);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!channel.present || GetConsoleScreenBufferInfo(console, &info) == 0) return;
  COORD cursor = info.dwCursorPosition;
  WriteConsoleMessage(console, info, cursor, message);
  NextRow(console, info, cursor);  // ends the line
  SetConsoleCursorPosition(console, cursor);
}

}  // namespace calgrid
