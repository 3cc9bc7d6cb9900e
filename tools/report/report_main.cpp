// velmora-report --store sqlite:FILE|clickhouse://HOST:PORT/DB --out report.html
//
// Writes the level-balance report of the records a collector stored: one self-contained HTML page
// with inline SVG plots (tools/collection/level_report.h says what it shows). Exit status 0 when
// written, 1 when the store cannot be read or the page cannot be written, 2 on bad use.

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/args/argument_parser.h"
#include "tools/collection/event_store.h"
#include "tools/collection/level_report.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora-report --store sqlite:FILE|clickhouse://HOST:PORT/DB --out FILE\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora;
  std::string storeSpec;
  std::string out;
  platform::ArgumentParser parser;
  parser.Text("--store", storeSpec).Text("--out", out);
  const platform::Result<bool> help = parser.Parse(argc, argv);
  if (!help) {
    std::fprintf(stderr, "velmora-report: %s\n%s", help.error().c_str(), kUsage);
    return 2;
  }
  if (help.value()) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (storeSpec.empty() || out.empty()) {
    std::fprintf(stderr, "velmora-report: --store and --out are needed\n");
    return 2;
  }
  auto store = collection::OpenEventStore(storeSpec);
  if (!store) {
    std::fprintf(stderr, "velmora-report: %s\n", store.error().c_str());
    return 1;
  }
  auto records = store.value()->ReadAll();
  if (!records) {
    std::fprintf(stderr, "velmora-report: %s\n", records.error().c_str());
    return 1;
  }
  const collection::LevelReport report = collection::MakeLevelReport(records.value());
  std::ofstream page(out, std::ios::binary | std::ios::trunc);
  page << collection::RenderLevelReport(report, store.value()->Describe());
  page.close();
  if (!page) {
    std::fprintf(stderr, "velmora-report: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("velmora-report: %zu records, %zu levels -> %s\n", report.records,
              report.levels.size(), out.c_str());
  return 0;
}
