// A command tail through the whole core as the program runs it: fields, checks, then either the
// rejection or the chosen view, into memory. Whatever the bytes, the outcome must be a calendar
// that reads back right with status 0, or exactly the message of a rejection with status 1 or 2;
// anything else aborts, which the fuzzer reports with the input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "arguments.h"
#include "program_flow.h"
#include "support/view_check.h"
#include "terminal_check.h"

namespace calgrid::fuzz {

inline void Require(bool holds, std::string_view what, std::string_view detail = {}) {
  if (holds) return;
  std::fprintf(stderr, "%.*s %.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

inline void CheckWholeCore(std::string_view commandTail) {
  const CommandFields fields = SplitCommandFields(commandTail);
  const ArgumentStatus status = ValidateArguments(FieldText(fields, 1), FieldText(fields, 2));
  const int exitStatus = ExitStatusOf(status);
  Require(exitStatus >= 0 && exitStatus <= 2, "status out of range");

  if (status != ArgumentStatus::Accepted) {
    const Rejection rejection = ReportBadNumber(status, fields);
    Require(rejection.exitStatus == exitStatus, "rejection status");
    Require(
        rejection.message ==
            "Bad number - " + std::string(FieldText(fields, static_cast<std::size_t>(exitStatus))),
        "message", rejection.message);
    const std::string fault = TerminalFault(ShownOnTerminal(rejection.message));
    Require(fault.empty(), "shown on a terminal", fault);
    return;
  }

  // A fixed today, 5 March 2024, for the tails that fall back on it.
  const CalendarChoice choice = ResolveMonthAndYear(fields, [] { return TodayText({2024, 3, 5}); });
  OutputText output;
  PrintCalendar(output, choice, FieldText(fields, 1));
  if (choice.month >= 13) {
    Require(choice.month >= MinYear && choice.month <= MaxYear, "year out of range");
    Require(check::CheckYearView(output, choice.month, FieldText(fields, 1)).empty(), "year view",
            check::CheckYearView(output, choice.month, FieldText(fields, 1)));
  } else {
    Require(choice.month >= 1, "no month");
    Require(check::CheckMonthView(output, choice.year, choice.month).empty(), "month view",
            check::CheckMonthView(output, choice.year, choice.month));
  }
}

}  // namespace calgrid::fuzz
