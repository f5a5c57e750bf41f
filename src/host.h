// The services the main routine takes from the platform: the command line, today's local date,
// standard output and the terminal that shows messages. Everything else is the pure core.
// Each platform has one implementation of this header.
#pragma once

#include <cstdint>
#include <string_view>

#include "calendar.h"
#include "text_buffer.h"

namespace calgrid {

// Where messages go: a terminal, never a redirected file or pipe, or nowhere at all.
struct ConsoleChannel {
  std::intptr_t handle;  // the platform's handle; meaningless when absent
  bool present;
};

// Standard output if it is a terminal, else standard error if it is one, else none. Looked for
// only when there is something to show, since the streams do not change during a run.
ConsoleChannel FindConsoleChannel();

// The command line less the program name, as one text.
TextBuffer ReadCommandTail(int argc, const char* const* argv);

CivilDate ReadLocalDate();

// Writes all of bytes to standard output, as few writes as the platform allows. A reader that
// has gone is no failure: nobody is left to miss the calendar. Any other failure gives the
// system's description of it; success gives an empty text.
TextBuffer WriteStandardOutput(std::string_view bytes);

// The message, then the end of its line, on the channel; nothing when there is no channel.
void WriteConsoleLine(const ConsoleChannel& channel, std::string_view message);

}  // namespace calgrid
