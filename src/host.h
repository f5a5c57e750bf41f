// The services the main routine takes from the platform: the command line, today's local date,
// standard output and the terminal that shows messages. Everything else is the pure core.
// Each platform has one implementation of this header.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "arguments.h"
#include "calendar.h"
#include "terminal_text.h"

namespace calgrid {

// Where messages go: a terminal, never a redirected file or pipe, or nowhere at all.
struct ConsoleChannel {
  std::intptr_t handle;  // the platform's handle; meaningless when absent
  bool present;
};

// Standard output if it is a terminal, else standard error if it is one, else none. Looked for
// only when there is something to show, since the streams do not change during a run.
ConsoleChannel FindConsoleChannel();

// The command line less the program name, its fields read where the system keeps them.
CommandFields ReadCommandFields(int argc, const char* const* argv);

CivilDate ReadLocalDate();

// Writes the pieces, one after another, to standard output, in as few writes as the platform
// allows: one, for one piece that is not empty. A reader that has gone is no failure: nobody is
// left to miss the calendar. Any other failure gives the system's description of it, in storage
// that lasts the run; success gives an empty text.
std::string_view WriteStandardOutput(std::span<const std::string_view> pieces);

// The message, then the end of its line, on the channel; nothing when there is no channel. A
// message of any length goes out through storage of a fixed size, in pieces when it must.
void WriteConsoleLine(const ConsoleChannel& channel, const ConsoleMessage& message);

}  // namespace calgrid
