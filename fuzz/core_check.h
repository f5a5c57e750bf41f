// A command tail through the whole core as the program runs it, in its one pure step: fields,
// checks, then either the rejection or the chosen view, into memory. Whatever the bytes, the
// outcome must be a calendar that reads back right with status 0, or exactly the message of a
// rejection with status 1 or 2, and it must be the outcome that a decision made apart from the
// program's code gives; anything else aborts, which the fuzzer reports with the input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "program_flow.h"
#include "reference_decision.h"
#include "support/view_check.h"
#include "terminal_check.h"

namespace calgrid::fuzz {

inline void Require(bool holds, std::string_view what, std::string_view detail = {}) {
  if (holds) return;
  std::fprintf(stderr, "%.*s %.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// The title of a view, less the blanks that centre or indent it: line 0 of a month, line 3 of
// a year.
constexpr std::size_t YearTitleLine = 3;
inline std::string_view TitleText(std::string_view output, std::size_t line) {
  for (std::size_t i = 0; i < line; ++i) {
    const std::size_t end = output.find("\r\n");
    output.remove_prefix(end == std::string_view::npos ? output.size() : end + 2);
  }
  output = output.substr(0, output.find("\r\n"));
  const std::size_t start = output.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  return output.substr(start, output.find_last_not_of(' ') + 1 - start);
}

// A fixed today, 5 March 2024, for the tails that fall back on it.
inline CivilDate FixedToday() {
  return {2024, 3, 5};
}

inline void CheckWholeCore(std::string_view commandTail) {
  const RunOutcome run = RunCalendarCommand(commandTail, FixedToday);

  // The same tail decided apart from the program's code, with the same fixed today.
  const ReferenceDecision expected = DecideReference(commandTail, {3, 2024});
  // Details are left to the input that the fuzzer reports, so that a passing run builds no text.
  Require(run.exitStatus == expected.exitStatus, "status");
  // The fields as cut, a stage that the outcome shows only in part.
  const CommandFields fields = SplitCommandFields(commandTail);
  Require(FieldText(fields, 1) == expected.first, "field 1", FieldText(fields, 1));
  Require(FieldText(fields, 2) == expected.second, "field 2", FieldText(fields, 2));

  if (run.exitStatus != 0) {
    constexpr std::string_view Prefix = "Bad number - ";
    const std::string joinedMessage =
        std::string(run.message.lead) + std::string(run.message.detail);
    const std::string_view message = joinedMessage;
    Require(message.starts_with(Prefix) && message.substr(Prefix.size()) == expected.rejected,
            "message", message);
    Require(run.calendar.size == 0 && run.calendar.inserted.empty(),
            "a calendar beside the message");
    const std::string fault = TerminalFault(ShownOnTerminal(message));
    Require(fault.empty(), "shown on a terminal", fault);
    return;
  }

  Require(run.message.lead.empty() && run.message.detail.empty(), "a message beside the calendar",
          run.message.detail);
  // The view as it is written: a long typed year goes out between the bytes around it.
  std::string joinedOutput;
  if (!run.calendar.inserted.empty()) {
    for (const std::string_view piece : run.calendar.Pieces()) joinedOutput += piece;
  }
  const std::string_view output =
      run.calendar.inserted.empty() ? run.calendar.View() : std::string_view(joinedOutput);
  // The month and year values chosen, a stage that the calendar shows only as a grid.
  const TodayTextBuffer today = TodayText(FixedToday());
  const CalendarChoice choice = ResolveMonthAndYear(fields, today.View());
  Require(choice.month == expected.month, "month");
  Require(choice.year == expected.year, "year");
  const std::string_view title = TitleText(output, choice.month >= 13 ? YearTitleLine : 0);
  Require(title == expected.titleText, "title", title);
  if (choice.month >= 13) {
    Require(choice.month >= MinYear && choice.month <= MaxYear, "year out of range");
    const std::string problem = check::CheckYearView(output, choice.month, FieldText(fields, 1));
    Require(problem.empty(), "year view", problem);
  } else {
    Require(choice.month >= 1, "no month");
    const std::string problem = check::CheckMonthView(output, choice.year, choice.month);
    Require(problem.empty(), "month view", problem);
  }
}

}  // namespace calgrid::fuzz
