// The core's own cost, without process start-up: nanoseconds for each step a run takes.
#include <benchmark/benchmark.h>

#include <string>

#include "arguments.h"
#include "month_view.h"
#include "program_flow.h"

namespace {

using namespace calgrid;

void BuildOneMonthGrid(benchmark::State& state) {
  std::int32_t month = 0;
  for (auto _ : state) {
    month = month % 12 + 1;
    benchmark::DoNotOptimize(BuildMonthGrid(2012, month));
  }
}
BENCHMARK(BuildOneMonthGrid);

// The whole run as the program makes it, from the command tail to the bytes, into memory: the
// outcome itself holds the view, as it does in the program.
void WholeRun(benchmark::State& state, const char* commandTail) {
  const std::string tail = commandTail;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tail.data());  // a tail the compiler cannot fold away
    const RunOutcome run = RunCalendarCommand(tail, [] { return CivilDate{2012, 5, 1}; });
    benchmark::DoNotOptimize(run.calendar.View().data());
  }
}
BENCHMARK_CAPTURE(WholeRun, MonthView, "5 2012");
BENCHMARK_CAPTURE(WholeRun, YearView, "2012");

// The argument stage alone, which every run takes, rejected or not.
void ArgumentStage(benchmark::State& state) {
  std::string tail = "5 2012";
  for (auto _ : state) {
    benchmark::DoNotOptimize(tail.data());  // a tail the compiler cannot fold away
    const CommandFields fields = SplitCommandFields(tail);
    benchmark::DoNotOptimize(ValidateArguments(FieldText(fields, 1), FieldText(fields, 2)));
  }
}
BENCHMARK(ArgumentStage);

}  // namespace

BENCHMARK_MAIN();
