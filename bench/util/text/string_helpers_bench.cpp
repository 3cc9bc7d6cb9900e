// Cost of the string helpers on texts of the sizes the UI shows (a score line, a paragraph).

#include <benchmark/benchmark.h>

#include <string>

#include "util/text/string_case_utility.h"
#include "util/text/string_unformat.h"

namespace velmora {
namespace {

// Lower-case text with several sentence ends and a newline, built before main so its construction
// stays out of the timings.
const std::string kParagraph =
    "the blade flies, bounces off bumpers and cuts every target it touches. catch it again! "
    "hold a finger to charge: the character spins faster; lift it to throw.\nnext level? yes.";

void BM_UnformatScoreLine(benchmark::State& state) {
  for (auto _ : state) {
    auto values =
        StringUnformat::Unformat("Score: 4200 (73%) in 12.5 s", "Score: {0} ({1}%) in {2} s");
    // Marks the result as used, so the optimizer can't drop the call being timed.
    benchmark::DoNotOptimize(values);
  }
}
BENCHMARK(BM_UnformatScoreLine);

void BM_ConvertCase(benchmark::State& state) {
  // range(0) is the integer passed to Arg in the registration below, cast back to the enum it came
  // from.
  const auto style = static_cast<StringCases>(state.range(0));
  for (auto _ : state) {
    std::string converted = StringCaseUtility::ConvertCase(kParagraph, style);
    benchmark::DoNotOptimize(converted);
  }
  // Total input bytes over all iterations, from which the library reports a throughput beside the
  // time per call.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kParagraph.size()));
}
BENCHMARK(BM_ConvertCase)
    ->ArgName("style")
    ->Arg(static_cast<int>(StringCases::UPPER))
    ->Arg(static_cast<int>(StringCases::Capitalized))
    ->Arg(static_cast<int>(StringCases::Title))
    ->Arg(static_cast<int>(StringCases::aLtErNaTiNg))
    ->Arg(static_cast<int>(StringCases::Sentences));

}  // namespace
}  // namespace velmora
