// Random keyboard sessions and damaged case files against a whole program, in-process.
//
// What must hold for any input: the program ends with one of its own statuses (never
// through an escaped exception: a table index out of range or a logic error), and every
// case file it leaves behind is the one it was given or one it reads back itself. A
// damaged case file is refused with one line naming the file (or read as the valid case
// it still is), and the folder is left exactly as it was.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/harness/session.h"

namespace harness {

// Deterministic on every platform (no library distribution in between).
class ScriptRng {
 public:
  explicit ScriptRng(std::uint64_t seed) : s_(seed * 6364136223846793005ull + 1442695040888963407ull) {}
  std::uint32_t next() {
    s_ = s_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(s_ >> 33);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
  template <class T, std::size_t N>
  const T& pick(const T (&a)[N]) {
    return a[below(static_cast<int>(N))];
  }

 private:
  std::uint64_t s_;
};

struct ProgramUnderTest {
  const char* name;
  int (*main)();
  std::vector<std::string> case_files;     // the files the program reads and saves
  int menu_lo, menu_hi;                    // the dialogue's plausible menu numbers
  std::set<int> statuses{0, 1};            // the program's normal exit statuses
  std::vector<std::string> openers{};      // answers that lead into the dialogue's deeper parts
  std::string saving_script{};             // solves and saves the example: a file with results
  std::vector<std::string> start_files{};  // files it writes after reading, before any answer
};

inline void PrintTo(const ProgramUnderTest& p, std::ostream* os) {
  *os << p.name;
}

inline std::string random_number(ScriptRng& rng) {
  static const char* const odd[] = {
      "0", "-1", "-0", "1e30", "-1e30", "1e-30", "3.4e39", "1e400", "NaN", "INF", "-Inf", "2147483647",
      "-2147483648", "99999999999", "0.0001", "65536", "-32769", "abc", "x1", "1,5", ".", "--3", "+7", "1e",
      "0x10",
      // the edges of single precision, which an answer and the case reader share
      "3.4e38", "-3.4e38", "3.4028234e38", "3.3999999e38", "1e38", "1e33", "-1e33", "1e-38"};
  switch (rng.below(4)) {
    case 0:
      return rng.pick(odd);
    case 1:
      return std::to_string(rng.below(2001) - 1000);
    case 2:
      return std::to_string(rng.below(20001) / 100.0 - 100.0);
    default:
      return std::to_string(rng.below(41) - 20);
  }
}

inline std::string random_name(ScriptRng& rng) {
  // '%' and a high byte too: a name must never reach a format or a table as anything else.
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcxyz0123456789_-.%\xe9";
  int len = rng.below(8) == 0 ? 20 + rng.below(60) : 1 + rng.below(12);
  std::string s;
  for (int i = 0; i < len; ++i) s += letters[rng.below(static_cast<int>(sizeof letters) - 1)];
  // A NUL byte, as a pipe can carry it: the name must be asked again, never stored.
  if (rng.below(10) == 0)
    s.insert(static_cast<std::size_t>(rng.below(static_cast<int>(s.size()) + 1)), 1, '\0');
  return s;
}

inline std::string random_steps(ScriptRng& rng, const ProgramUnderTest& p, int steps);

// A script of keys (single characters) and answer lines, ending at end of input. Now and
// then a short run of answers repeats many times over, to fill the case's tables.
inline std::string random_script(ScriptRng& rng, const ProgramUnderTest& p) {
  std::string s;
  if (!p.openers.empty() && rng.below(2)) s = p.openers[rng.below(static_cast<int>(p.openers.size()))];
  for (int parts = 1 + rng.below(3); parts > 0; --parts) {
    if (rng.below(4) == 0) {
      const std::string chunk = random_steps(rng, p, 2 + rng.below(4));
      for (int n = 5 + rng.below(40); n > 0; --n) s += chunk;
    } else {
      s += random_steps(rng, p, 5 + rng.below(40));
    }
  }
  return s;
}

inline std::string random_steps(ScriptRng& rng, const ProgramUnderTest& p, int steps) {
  static const char keys[] = {'y', 'n', 'c',  'd', 'a', 'Y', 'N', 'C',    'D',    'A',
                              'k', ' ', '\r', 'q', '0', '1', '2', '\x1b', '\x08', '\t'};
  std::string s;
  for (int i = 0; i < steps; ++i) {
    switch (rng.below(10)) {
      case 0:
      case 1:
      case 2:
        s += std::to_string(p.menu_lo + rng.below(p.menu_hi - p.menu_lo + 1)) + "\n";
        break;
      case 3:
      case 4:
        s += rng.pick(keys);
        break;
      case 5:
        s += random_number(rng) + "\n";
        break;
      case 6:
        s += random_number(rng) + " " + random_number(rng) + " " + random_number(rng) + "\n";
        break;
      // Appended piece by piece: a literal prefix joined with operator+ is an in-place
      // insert, which GCC's -O2 analysis flags with a false -Wrestrict.
      case 7:
        s += random_name(rng);
        if (rng.below(2) == 0) {
          s += " ";
          s += random_name(rng);
          s += " ";
          s += random_name(rng);
        }
        s += "\n";
        break;
      case 8:
        if (rng.below(2)) {
          s += "-";
          s += std::to_string(1 + rng.below(5));
        } else {
          s += std::to_string(100 + rng.below(100000));
        }
        s += "\n";
        break;
      default:
        s += std::string(1 + rng.below(6), rng.pick(keys));
        break;
    }
  }
  return s;
}

// Every plain file in the current folder and its bytes.
inline std::map<std::string, std::string> folder_files() {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.is_regular_file()) files[e.path().filename().string()] = read_file(e.path().filename().string());
  return files;
}

inline bool has_refusal_line(const std::string& trace, const std::string& file) {
  const std::string head = file + ": ";
  for (std::size_t p = 0; p < trace.size();) {
    if (trace.compare(p, head.size(), head) == 0) return true;
    std::size_t nl = trace.find('\n', p);
    if (nl == std::string::npos) break;
    p = nl + 1;
  }
  return false;
}

// The first line of a text that shows a number that is not finite the way printf
// writes it ("nan", "-nan", "inf" or "-inf" as a word of its own), or "" when none does.
// The scripts type such words only in other letter cases, so no name is taken for one.
inline std::string non_finite_line(const std::string& s) {
  for (const char* w : {"nan", "inf"})
    for (std::size_t p = s.find(w); p != std::string::npos; p = s.find(w, p + 1)) {
      const bool starts = p == 0 || !std::isalpha(static_cast<unsigned char>(s[p - 1]));
      const bool ends = p + 3 >= s.size() || !std::isalpha(static_cast<unsigned char>(s[p + 3]));
      if (!starts || !ends) continue;
      const std::size_t b = s.rfind('\n', p), e = s.find('\n', p);
      return s.substr(b == std::string::npos ? 0 : b + 1,
                      e == std::string::npos ? std::string::npos : e - b - 1);
    }
  return {};
}

// Runs the program, turning an escaped exception into a failure that shows the script.
inline std::optional<plat::CapturedRun> guarded_session(const ProgramUnderTest& p,
                                                        const std::string& script) {
  try {
    return run_session(p.main, script);
  } catch (const std::exception& e) {
    ADD_FAILURE() << p.name << " threw " << e.what() << " on script:\n" << ::testing::PrintToString(script);
    return std::nullopt;
  }
}

// The case files the program writes as its example in an empty folder (one key for the
// program that asks for it before it writes).
inline std::map<std::string, std::string> example_files(const ProgramUnderTest& p) {
  TempDir dir;
  guarded_session(p, " ");
  std::map<std::string, std::string> files;
  for (const std::string& f : p.case_files)
    if (exists(f)) files[f] = read_file(f);
  return files;
}

// The program reads `bytes` as `file` without refusing it.
inline bool expect_reads_back(const ProgramUnderTest& p, const std::string& file, const std::string& bytes,
                              const std::string& script) {
  TempDir dir;
  write_file(file, bytes);
  std::optional<plat::CapturedRun> r = guarded_session(p, "");
  if (!r) return false;
  const bool refused = has_refusal_line(r->trace, file);
  EXPECT_FALSE(refused) << p.name << " left a " << file << " it refuses:\n"
                        << r->trace << "\nafter script:\n"
                        << ::testing::PrintToString(script) << "\nfile:\n"
                        << bytes;
  return !refused;
}

inline std::vector<std::map<std::string, std::string>> odd_but_valid_cases(
    const ProgramUnderTest& p, const std::map<std::string, std::string>& example);

// Sessions start from the example, from an empty folder, from an odd case the program
// still reads (a count of 0, a value far beyond its usual range, ...) or from a case an
// earlier session saved.
inline void random_sessions(const ProgramUnderTest& p, int sessions, std::uint64_t seed) {
  const std::map<std::string, std::string> example = example_files(p);
  ASSERT_FALSE(example.empty()) << p.name << " wrote no example case";
  const std::vector<std::map<std::string, std::string>> odd = odd_but_valid_cases(p, example);
  std::vector<std::map<std::string, std::string>> saved;
  ScriptRng rng(seed);
  for (int i = 0; i < sessions; ++i) {
    const std::string script = random_script(rng, p);
    const int start = rng.below(10);
    const bool from_empty_folder = start == 0;
    const std::map<std::string, std::string> given =
        start <= 3 && !odd.empty()     ? odd[rng.below(static_cast<int>(odd.size()))]
        : start <= 5 && !saved.empty() ? saved[rng.below(static_cast<int>(saved.size()))]
                                       : example;
    TempDir dir;
    if (!from_empty_folder)
      for (const auto& [f, bytes] : given) write_file(f, bytes);
    std::optional<plat::CapturedRun> r = guarded_session(p, script);
    if (!r) continue;
    EXPECT_TRUE(p.statuses.count(r->status)) << p.name << " status " << r->status << " on script:\n"
                                             << ::testing::PrintToString(script);
    EXPECT_EQ(non_finite_line(r->trace) + non_finite_line(r->console), "")
        << p.name << " showed a number that is not finite on script:\n"
        << ::testing::PrintToString(script);
    for (const auto& [f, bytes] : folder_files())
      EXPECT_EQ(non_finite_line(bytes), "")
          << p.name << " wrote a number that is not finite into " << f << " on script:\n"
          << ::testing::PrintToString(script);
    for (const std::string& f : p.case_files) {
      if (!exists(f)) continue;
      std::string now = read_file(f);
      auto before = given.find(f);
      if (!from_empty_folder && before != given.end() && before->second == now) continue;
      if (expect_reads_back(p, f, now, script) && saved.size() < 64) {
        std::map<std::string, std::string> files = example;
        files[f] = now;
        saved.push_back(files);
      }
    }
  }
}

// A few random sessions through the built executable and a pipe: the same statuses, and
// nothing on standard error from the sanitizers or an internal error.
inline void random_executable_sessions(const ProgramUnderTest& p, int sessions, std::uint64_t seed) {
  ScriptRng rng(seed);
  for (int i = 0; i < sessions; ++i) {
    const std::string script = random_script(rng, p);
    TempDir dir;
    ProcessResult r = run_program(p.name, script, dir.path());
    EXPECT_TRUE(p.statuses.count(r.status)) << p.name << " status " << r.status << " on script:\n"
                                            << ::testing::PrintToString(script) << "\n"
                                            << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
    for (const char* bad : {"internal error", "Sanitizer", "runtime error"})
      EXPECT_EQ(r.err.find(bad), std::string::npos) << p.name << " on script:\n"
                                                    << ::testing::PrintToString(script);
    for (const std::string& f : p.case_files)
      if (exists(f)) expect_reads_back(p, f, read_file(f), script);
  }
}

// ---- damaged case files ------------------------------------------------------------------------

struct Damaged {
  std::string what;
  std::string bytes;
};

inline bool numeric_token(const std::string& t) {
  return !t.empty() && t.find_first_not_of("0123456789+-.eE") == std::string::npos &&
         t.find_first_of("0123456789") != std::string::npos;
}

// Damaged forms of a good case file: cut at every line end and in mid-line, a letter in
// every number, every integer made huge, negative, 0 or far beyond any table, every word
// made overlong, an empty file and a binary-looking one.
inline std::vector<Damaged> damaged_forms(const std::string& good) {
  std::vector<Damaged> out;
  out.push_back({"empty file", ""});
  out.push_back({"a DOS end-of-file mark and garbage after the case", good + "\x1a garbage 7 x\n"});
  out.push_back(
      {"binary file", std::string("\x00\x01\x02\xff\xfe\x7f\x80 12 \x00\x1a", 13) + good.substr(0, 20)});
  for (std::size_t p = good.find('\n'); p != std::string::npos; p = good.find('\n', p + 1)) {
    if (p + 1 < good.size())
      out.push_back({"cut after byte " + std::to_string(p + 1), good.substr(0, p + 1)});
    if (p > 3) out.push_back({"cut at byte " + std::to_string(p - 2), good.substr(0, p - 2)});
  }
  struct Token {
    std::size_t at, len;
  };
  std::vector<Token> tokens;
  for (std::size_t p = 0; p < good.size();) {
    std::size_t b = good.find_first_not_of(" \t\r\n", p);
    if (b == std::string::npos) break;
    std::size_t e = good.find_first_of(" \t\r\n", b);
    if (e == std::string::npos) e = good.size();
    tokens.push_back({b, e - b});
    p = e;
  }
  auto with = [&](const Token& t, const std::string& text) {
    return good.substr(0, t.at) + text + good.substr(t.at + t.len);
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    const std::string tok = good.substr(t.at, t.len);
    const std::string where = "token " + std::to_string(i + 1) + " '" + tok + "'";
    if (numeric_token(tok)) {
      out.push_back({where + " with a letter", with(t, std::string("x").append(tok, 1))});
      // Through a C string the number would end at the NUL byte and the rest be lost.
      out.push_back(
          {where + " with a NUL byte and garbage", with(t, tok + std::string(1, '\0') + "GARBAGE")});
      out.push_back({where + " with 40 digits", with(t, tok + std::string(40, '9'))});
      if (tok.find_first_of(".eE") == std::string::npos) {
        for (const char* v : {"99999", "-5", "0", "71", "2147483648"})
          out.push_back({where + " as " + v, with(t, v)});
        if (tok.size() < 9)  // a count one off reads the next record as another kind
          for (int off : {-1, 1}) {
            const std::string v = std::to_string(std::stol(tok) + off);
            out.push_back({where + " as " + v, with(t, v)});
          }
      } else {
        for (const char* v : {"1e39", "3.41e38", "-3.5e38", "3.4e38", "-3.4e38"})
          out.push_back({where + " as " + v, with(t, v)});
      }
    } else {
      out.push_back({where + " overlong", with(t, tok + std::string(60, 'W'))});
      out.push_back({where + " as a NUL byte", with(t, std::string(1, '\0'))});
    }
  }
  return out;
}

// The damaged forms that the program reads as a case: it goes on to its dialogue.
inline std::vector<std::map<std::string, std::string>> odd_but_valid_cases(
    const ProgramUnderTest& p, const std::map<std::string, std::string>& example) {
  std::vector<std::map<std::string, std::string>> odd;
  for (const auto& [file, good] : example)
    for (const Damaged& d : damaged_forms(good)) {
      TempDir dir;
      write_file(file, d.bytes);
      std::optional<plat::CapturedRun> r = guarded_session(p, "");
      if (r && !has_refusal_line(r->trace, file) && r->errors.find("end of input") != std::string::npos) {
        std::map<std::string, std::string> files = example;
        files[file] = d.bytes;
        odd.push_back(files);
      }
    }
  return odd;
}

// The example's case files after the saving script: they hold results as well.
inline std::map<std::string, std::string> saved_files(const ProgramUnderTest& p,
                                                      const std::map<std::string, std::string>& example) {
  std::map<std::string, std::string> saved;
  if (p.saving_script.empty()) return saved;
  TempDir dir;
  for (const auto& [f, bytes] : example) write_file(f, bytes);
  std::optional<plat::CapturedRun> r = guarded_session(p, p.saving_script);
  EXPECT_TRUE(r && r->status == 0) << p.name << " did not save the example";
  for (const auto& [f, bytes] : example) {
    std::string now = read_file(f);
    EXPECT_NE(now, bytes) << p.name << " saved " << f << " as it was";
    saved[f] = now;
  }
  return saved;
}

// Each damaged file is refused with one line naming it and status 1, or read as the
// valid case it still is; either way the folder holds nothing but the untouched file.
// The same case with bare LF line ends, or without its last line end, is still the case.
inline void damaged_files(const ProgramUnderTest& p) {
  const std::map<std::string, std::string> example = example_files(p);
  std::vector<std::pair<std::string, std::string>> goods(example.begin(), example.end());
  for (const auto& saved : saved_files(p, example)) goods.push_back(saved);
  for (const auto& [file, good] : goods) {
    std::string lf;
    for (char ch : good)
      if (ch != '\r') lf += ch;
    for (const std::string& same : {lf, good.substr(0, good.size() - 2)}) {
      TempDir dir;
      write_file(file, same);
      std::optional<plat::CapturedRun> r = guarded_session(p, "");
      EXPECT_TRUE(r && !has_refusal_line(r->trace, file)) << p.name << " refuses\n" << same;
    }
    for (const Damaged& d : damaged_forms(good)) {
      SCOPED_TRACE(std::string(p.name) + " " + file + ": " + d.what);
      TempDir dir;
      write_file(file, d.bytes);
      std::optional<plat::CapturedRun> r = guarded_session(p, "");
      if (!r) continue;
      EXPECT_EQ(r->status, 1);
      if (has_refusal_line(r->trace, file)) {
        // The refusal is the last thing the program says on its trace, and it says it once.
        std::size_t at = r->trace.find("\n" + file + ": ");
        std::size_t line = at == std::string::npos ? 0 : at + 1;
        EXPECT_EQ(r->trace.find('\n', line), r->trace.size() - 1) << r->trace;
        EXPECT_FALSE(has_refusal_line(r->trace.substr(r->trace.find('\n', line) + 1), file)) << r->trace;
      }
      std::map<std::string, std::string> left = folder_files();
      for (const std::string& f : p.start_files) left.erase(f);
      EXPECT_EQ(left.size(), 1u) << "files left: " << left.size();
      EXPECT_EQ(left[file], d.bytes) << "the damaged file was changed";
    }
  }
}

}  // namespace harness
