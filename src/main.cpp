// calgrid: prints the calendar of a month or a year, or today's month. The host's part of the
// run only: the command tail in, the calendar or the message out, the exit status. Nothing is
// taken from a heap: the program has no allocator, and a use of one would not link.

#include "host.h"
#include "program_flow.h"

namespace {

// A write to standard output failed for a reason other than a reader that has gone.
constexpr int WriteFailedStatus = 3;

}  // namespace

int main(int argc, char** argv) {
  using namespace calgrid;
  const RunOutcome run = RunCalendarCommand(ReadCommandFields(argc, argv), ReadLocalDate);
  if (run.exitStatus != 0) {
    WriteConsoleLine(FindConsoleChannel(), run.message);
    return run.exitStatus;
  }
  // All but an oversized typed year is one piece, and one write.
  const auto pieces = run.calendar.Pieces();
  const std::string_view writeError = WriteStandardOutput(pieces);
  if (!writeError.empty()) {
    WriteConsoleLine(FindConsoleChannel(), {"Write error - ", writeError});
    return WriteFailedStatus;
  }
  return 0;
}
