// The core's own cost, without process start-up: nanoseconds for each step a run takes.
#include <benchmark/benchmark.h>

#include <string>

#include "arguments.h"
#include "month_view.h"
#include "year_view.h"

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

void MonthViewIntoMemory(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PrintMonthView(2012, 5, "2012").View().data());
}
BENCHMARK(MonthViewIntoMemory);

void YearViewIntoMemory(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PrintYearView(2012, "2012").View().data());
}
BENCHMARK(YearViewIntoMemory);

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
