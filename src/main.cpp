// calgrid: prints the calendar of a month or a year, or today's month.

#include "arguments.h"
#include "host.h"
#include "program_flow.h"

namespace {

// A write to standard output failed for a reason other than a reader that has gone.
constexpr int WriteFailedStatus = 3;

std::string ReadTodayText() {
  return calgrid::TodayText(calgrid::ReadLocalDate());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace calgrid;
  const std::string commandTail = ReadCommandTail(argc, argv);
  const CommandFields fields = SplitCommandFields(commandTail);
  const ArgumentStatus status = ValidateArguments(FieldText(fields, 1), FieldText(fields, 2));
  if (status != ArgumentStatus::Accepted) {
    const Rejection rejection = ReportBadNumber(status, fields);
    WriteConsoleLine(FindConsoleChannel(), rejection.message);
    return rejection.exitStatus;
  }

  const CalendarChoice choice = ResolveMonthAndYear(fields, ReadTodayText);
  const TextBuffer output = PrintCalendar(choice, FieldText(fields, 1));

  const std::string writeError = WriteStandardOutput(output.View());
  if (!writeError.empty()) {
    WriteConsoleLine(FindConsoleChannel(), "Write error - " + writeError);
    return WriteFailedStatus;
  }
  return 0;
}
