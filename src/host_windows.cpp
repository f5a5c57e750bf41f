// The Windows console host. Messages are put into the console's screen cells at the cursor
// rather than written to a stream, so they can never end up in a redirected file or pipe. The
// command line is taken as typed, in UTF-16, and reaches the core as lossless 8-bit text
// (wide_text.h); a message goes back into the cells as the UTF-16 it came from.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>
#include <string_view>

#include "arguments.h"
#include "decimal_text.h"
#include "host.h"
#include "wide_text.h"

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

// Puts the message (8-bit, as wide_text.h writes it) into the cells from the cursor on as UTF-16,
// one code unit a cell, wrapping at the right edge; control characters go into cells like any
// other, so they show instead of acting.
void WriteConsoleMessage(HANDLE console, const CONSOLE_SCREEN_BUFFER_INFO& info, COORD& cursor,
                         const ConsoleMessage& message) {
  std::array<CHAR_INFO, 128> cells{};
  std::size_t filled = 0;
  // The cells gathered so far, at the cursor; they never go past the row's end.
  const auto put = [&] {
    const auto count = static_cast<SHORT>(filled);
    SMALL_RECT region = {cursor.X, cursor.Y, static_cast<SHORT>(cursor.X + count - 1), cursor.Y};
    WriteConsoleOutputW(console, cells.data(), COORD{count, 1}, COORD{0, 0}, &region);
    cursor.X = static_cast<SHORT>(cursor.X + count);
    filled = 0;
    if (cursor.X >= info.dwSize.X) NextRow(console, info, cursor);
  };
  // Both parts through the same cells, so that the blank that ends the lead goes out with what
  // follows it rather than alone at the end of a region.
  for (std::string_view text : {message.lead, message.detail}) {
    while (!text.empty()) {
      const WideCharacter next = NextWideCharacter(text);
      text.remove_prefix(next.byteCount);
      for (std::size_t i = 0; i < next.unitCount; ++i) {
        cells[filled].Char.UnicodeChar = static_cast<WCHAR>(next.units[i]);
        cells[filled].Attributes = MessageColours;
        ++filled;
        const auto room = static_cast<std::size_t>(info.dwSize.X - cursor.X);
        if (filled == cells.size() || filled == room) put();
      }
    }
  }
  if (filled > 0) put();
}

// The system's words for an error, in the 8-bit form that the message path takes, whatever the
// language: a code page's conversion could lose them. Its texts are a line or two; a longer one
// is cut at the room there is, which still names the error.
constexpr std::size_t MostReasonUnits = 512;
std::array<char, MostReasonUnits * MaxBytesPerWideUnit> reasonText;

// "error " and the number, for a code that the system has no text for.
std::string_view ErrorNumberText(DWORD error) {
  constexpr std::string_view Lead = "error ";
  const DecimalText number(error);
  char* const end = std::copy(Lead.begin(), Lead.end(), reasonText.data());
  std::copy(number.View().begin(), number.View().end(), end);
  return {reasonText.data(), Lead.size() + number.View().size()};
}

std::string_view DescriptionOf(DWORD error) {
  std::array<wchar_t, MostReasonUnits> text{};
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                     text.data(), static_cast<DWORD>(text.size()), nullptr);
  if (length == 0) return ErrorNumberText(error);
  std::size_t size = EncodeWideText(std::wstring_view(text.data(), length), std::span(reasonText));
  // The system's texts end in a line end, which the console line supplies itself.
  while (size > 0 && (reasonText[size - 1] == '\n' || reasonText[size - 1] == '\r')) --size;
  return {reasonText.data(), size};
}

// The command line as 8-bit text: a Windows command line holds at most 32,767 UTF-16 code units
// (CreateProcess takes no more), and each takes at most three bytes.
constexpr std::size_t MostCommandLineUnits = 32767;
std::array<char, MostCommandLineUnits * MaxBytesPerWideUnit> commandLine;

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

// The line as typed: GetCommandLineA would give it converted to the ANSI code page, where a
// full-width or superscript digit can become an ASCII one and an ideographic space a blank. The
// name is skipped on the 8-bit form, which ends it where it ends in the wide text: the rules
// look only at the quote, the blank and codes up to 32, which are the same bytes in both.
CommandFields ReadCommandFields(int /*argc*/, const char* const* /*argv*/) {
  const wchar_t* typed = GetCommandLineW();
  const std::wstring_view wide = typed != nullptr ? std::wstring_view(typed) : std::wstring_view();
  const std::size_t size = EncodeWideText(wide, std::span(commandLine));
  return SplitCommandFields(CommandTailFromCommandLine({commandLine.data(), size}));
}

CivilDate ReadLocalDate() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay};
}

std::string_view WriteStandardOutput(std::span<const std::string_view> pieces) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  for (std::string_view bytes : pieces) {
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
  }
  return {};
}

void WriteConsoleLine(const ConsoleChannel& channel, const ConsoleMessage& message) {
  HANDLE console = HandleOf(channel);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!channel.present || GetConsoleScreenBufferInfo(console, &info) == 0) return;
  COORD cursor = info.dwCursorPosition;
  WriteConsoleMessage(console, info, cursor, message);
  NextRow(console, info, cursor);  // ends the line
  SetConsoleCursorPosition(console, cursor);
}

}  // namespace calgrid
