// The core's own cost, without process start-up: nanoseconds for each step a run takes.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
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

// Into stack storage, as the program does it.
template <typename Print>
void IntoMemory(benchmark::State& state, Print print) {
  for (auto _ : state) {
    std::array<std::byte, 4096> storage;
    OutputArena arena{storage};
    OutputText output{ArenaAllocator<char>(&arena)};
    print(output);
    benchmark::DoNotOptimize(output.data());
  }
}

void MonthViewIntoMemory(benchmark::State& state) {
  IntoMemory(state, [](OutputText& output) { PrintMonthView(output, 2012, 5, "2012"); });
}
BENCHMARK(MonthViewIntoMemory);

void YearViewIntoMemory(benchmark::State& state) {
  IntoMemory(state, [](OutputText& output) { PrintYearView(output, 2012, "2012"); });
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
