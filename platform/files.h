// DOS text files and the case-file routine that every program of the suite goes through.
//
// Text files end their lines in CR LF (each "\n" written becomes CR LF); readers take
// CR LF and LF alike. A file written with Replace is written whole or not at all: the
// text goes to a temporary file beside it, which replaces the old file only after every
// write succeeded. The temporary file has a name of its own (created exclusively, never
// through a link) and is on disk before the rename; a file that is a link is saved at
// its target.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace plat {

// A case or data file that does not fit its layout. run() prints the message as one
// line on standard output and ends the program with status 1.
class FileFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TextFile {
 public:
  enum Mode {
    Replace,  // "w", "wt": the whole new file replaces the old one, or nothing changes
    Append,   // "a", "a+t": the old text and the new lines, or nothing changes
  };
  TextFile() = default;
  ~TextFile();  // a file not closed is abandoned: the old file stays as it was
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // False when the file cannot be created.
  bool open(const std::string& name, Mode mode);
  int printf(const char* fmt, ...) PLAT_PRINTF(2, 3);
  void puts(std::string_view text);
  // False when a write failed; the old file is then untouched.
  bool close();

 private:
  std::FILE* f_ = nullptr;
  std::string name_, temp_;
  bool failed_ = false;
};

// The whole text of a file with CR LF read as LF, or nothing when it cannot be opened.
std::optional<std::string> read_text(const std::string& name);
bool exists_here(const std::string& name);
// The search of the case-file routine: the current directory, then each PATH directory.
bool found_here_or_on_path(const std::string& name);

// Ends the program after a console message between two screen clears and a key press.
[[noreturn]] void fatal_console(std::string_view message);
// "Unable to create the NAME file.\r\nHit any key to clear this message."
[[noreturn]] void unable_to_create(const std::string& name);

// A case path that exists but is not a regular file (a directory, a device, a pipe, a
// dangling link) ends the program with one line on standard output: it is neither read
// nor replaced by an example or a save.
void check_case_path(const std::string& name);

// How a program looks for, creates and opens its case file.
struct CaseFileAccess {
  std::string name;                              // bare name: always the current directory
  std::function<void(TextFile&)> write_example;  // empty: the program has no example
  std::string cannot_open = "Cannot open input file.\n";
};
struct LoadedCase {
  std::string text;              // the file's text, to be read with a FieldReader
  bool example_written = false;  // the file did not exist and the example was written
};
// Search; when the file is found nowhere write the example ("a+t"); open it for
// reading ("r") and return its text. A failure ends the program: the "Unable to create"
// message, or the cannot-open text on standard output.
LoadedCase load_case_file(const CaseFileAccess& access);
// Save ("wt", or "a" with Append): the whole file or nothing; a failure takes the
// "Unable to create" ending with the old file intact.
void save_case_file(const std::string& name, const std::function<void(TextFile&)>& write,
                    TextFile::Mode mode = TextFile::Replace);

// Reads the fields of a case file one after another; runs of blanks and line ends are
// one separator. Any field that does not fit ends the reading with a FileFormatError
// naming the file, the record and the field.
class FieldReader {
 public:
  FieldReader(std::string text, std::string file);

  // Names the record that the next fields belong to, e.g. "line record 3".
  void record(std::string what) { record_ = std::move(what); }
  int integer(const char* field);
  // An integer that must lie in lo..hi (a count or an index into a table).
  int integer_in(const char* field, int lo, int hi);
  float real(const char* field);
  double real64(const char* field);
  // A word of at most max_length characters.
  std::string word(const char* field, std::size_t max_length);
  template <int N>
  void name(Name<N>& into, const char* field) {
    into = word(field, Name<N>::max_length);
  }
  bool at_end();
  [[noreturn]] void fail(const char* field, const std::string& what) const;

 private:
  std::string token(const char* field);
  std::string text_, file_, record_;
  std::size_t pos_ = 0;
};

}  // namespace plat
