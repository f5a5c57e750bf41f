// calgrid: prints the calendar of a month or a year, or today's month. The host's part of the
// run only: the command tail in, the calendar or the message out, the exit status.

#include "host.h"
#include "program_flow.h"

namespace {

// A write to standard output failed for a reason other than a reader that has gone.
constexpr int WriteFailedStatus = 3;

}  // namespace

int main(int argc, char** argv) {
  using namespace calgrid;
  const TextBuffer commandTail = ReadCommandTail(argc, argv);
  const RunOutcome run = RunCalendarCommand(commandTail.View(), ReadLocalDate);
  if (run.exitStatus != 0) {
    WriteConsoleLine(FindConsoleChannel(), run.message.View());
    return run.exitStatus;
  }
  const TextBuffer writeError = WriteStandardOutput(run.calendar.View());
  if (writeError.size != 0) {
    WriteConsoleLine(FindConsoleChannel(), MakeText("Write error - ", writeError.View()).View());
    return WriteFailedStatus;
  }
  return 0;
}
