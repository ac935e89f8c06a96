// Snapshot texts for the estimation tests: the built-in example and small cases built
// line by line.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "estimation/snapshot.h"
#include "loadflow/example_network.h"
#include "platform/console.h"
#include "platform/files.h"
#include "tests/harness/session.h"

namespace texts {

inline std::string example_text() {
  auto c = std::make_unique<loadflow::NetworkCase>();
  harness::TempDir dir;
  plat::TextFile f;
  EXPECT_TRUE(f.open("ex.sss", plat::TextFile::Replace));
  loadflow::write_example_network(*c, f);
  EXPECT_TRUE(f.close());
  return harness::read_text("ex.sss");
}

// A case text from its line records (each the 15 fields as one string), its base record
// and its injection records.
inline std::string case_text(const std::vector<std::string>& lines, const std::string& base,
                             const std::vector<std::string>& injections, int Trin = 0) {
  std::string t = std::to_string(lines.size()) + " " + std::to_string(Trin) + "\n";
  for (const std::string& l : lines) t += l + "\n";
  t += base + "\n";
  for (const std::string& i : injections) t += i + "\n";
  return t;
}

inline std::unique_ptr<estimation::Snapshot> snapshot(estimation::Variant v) {
  auto s = std::make_unique<estimation::Snapshot>();
  s->variant = v;
  return s;
}

// Reads text into s and returns the trace.
inline std::string read(estimation::Snapshot& s, const std::string& text) {
  plat::CaptureScope cap;
  estimation::read_snapshot(s, text);
  return cap.trace();
}

}  // namespace texts
