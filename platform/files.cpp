#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/text.h"

namespace plat {

TextFile::~TextFile() {
  if (f_) {
    std::fclose(f_);
    ::unlink(temp_.c_str());
  }
}

namespace {

// Where a save of `name` lands: the file itself, or the file a link points to, so that
// the link stays a link. Nothing when the name exists but is not a regular file (a
// directory, a device, a pipe, a dangling link): such a path is never replaced.
std::optional<std::string> save_target(const std::string& name, struct stat& st, bool& exists) {
  exists = false;
  std::string target = name;
  struct stat lst {};
  if (::lstat(name.c_str(), &lst) != 0) return errno == ENOENT ? std::optional(target) : std::nullopt;
  if (S_ISLNK(lst.st_mode)) {
    char* real = ::realpath(name.c_str(), nullptr);
    if (!real) return std::nullopt;
    target = real;
    std::free(real);
  }
  if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  exists = true;
  return target;
}

// A write past the file-size limit (ulimit -f) would end the program by SIGXFSZ, with
// the temporary file left behind; ignored, the write fails as on a full disk. Set when
// the program starts, so that a trace going to a file meets the limit the same way, and
// again before each save, in case something restored the default meanwhile.
void ignore_file_size_signal() {
  std::signal(SIGXFSZ, SIG_IGN);
}
const bool file_size_signal_ignored = (ignore_file_size_signal(), true);

// The temporary files "<target>.<pid>.<n>.tmp~" of saves of `target` whose process no
// longer exists (killed in the middle of a save) are removed, so that they do not pile
// up. A live process's file, or one that is not a regular file, is left alone.
void remove_stale_temporaries(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
  const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (const dirent* ent = ::readdir(d)) {
    const char* name = ent->d_name;
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
    long pid = 0;
    unsigned n = 0;
    int used = 0;
    if (std::sscanf(name + prefix.size(), "%ld.%u.tmp~%n", &pid, &n, &used) != 2 ||
        name[prefix.size() + static_cast<std::size_t>(used)] != '\0' || used == 0 || pid <= 0)
      continue;
    if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    const std::string path = dir + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
  }
  ::closedir(d);
}

// A new file beside `target` with a name no other save uses, created exclusively and
// never through a link planted at that name.
int create_temporary(const std::string& target, std::string& temp) {
  static unsigned counter = 0;
  ignore_file_size_signal();
  remove_stale_temporaries(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = target + format(".%ld.%u.tmp~", static_cast<long>(::getpid()), ++counter);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool TextFile::open(const std::string& name, Mode mode) {
  if (f_) return false;
  failed_ = false;
  struct stat st {};
  bool exists = false;
  std::optional<std::string> target = save_target(name, st, exists);
  if (!target) return false;
  name_ = *target;
  std::string old;
  if (mode == Append && exists) {
    // An old file that cannot be read must not be replaced by the new lines alone.
    std::ifstream in(name_, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    old = ss.str();
  }
  int fd = create_temporary(name_, temp_);
  if (fd < 0) return false;
  // The replacement keeps the old file's permissions; a new file gets the umask's.
  if (exists && ::fchmod(fd, st.st_mode & 07777) != 0) failed_ = true;
  f_ = ::fdopen(fd, "wb");
  if (!f_) {
    ::close(fd);
    ::unlink(temp_.c_str());
    return false;
  }
  if (!old.empty() && std::fwrite(old.data(), 1, old.size(), f_) != old.size()) failed_ = true;
  return true;
}

void TextFile::puts(std::string_view s) {
  if (!f_) return;
  std::string out;
  out.reserve(s.size() + 8);
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  if (std::fwrite(out.data(), 1, out.size(), f_) != out.size()) failed_ = true;
}

int TextFile::printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = vformat(fmt, ap);
  va_end(ap);
  puts(s);
  return static_cast<int>(s.size());
}

bool TextFile::close() {
  if (!f_) return false;
  if (std::fflush(f_) != 0) failed_ = true;
  // On disk before the rename, so that a crash leaves the old file or the whole new one.
  if (!failed_ && ::fsync(::fileno(f_)) != 0) failed_ = true;
  if (std::fclose(f_) != 0) failed_ = true;
  f_ = nullptr;
  if (!failed_ && std::rename(temp_.c_str(), name_.c_str()) != 0) failed_ = true;
  if (failed_) ::unlink(temp_.c_str());
  return !failed_;
}

std::optional<std::string> read_text(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string raw = ss.str(), out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    if (raw[i] == '\x1a' && i + 1 == raw.size()) break;  // DOS end-of-file mark
    out += raw[i];
  }
  return out;
}

bool exists_here(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool found_here_or_on_path(const std::string& name) {
  if (exists_here(name)) return true;
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string p(path);
  std::size_t start = 0;
  while (start <= p.size()) {
    std::size_t end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    std::string dir = p.substr(start, end - start);
    if (!dir.empty() && exists_here(dir + "/" + name)) return true;
    start = end + 1;
  }
  return false;
}

void fatal_console(std::string_view message) {
  clrscr();
  cputs(message);
  getch();
  clrscr();
  exit_program(1);
}

void unable_to_create(const std::string& name) {
  fatal_console("Unable to create the " + name + " file.\r\nHit any key to clear this message.");
}

void check_case_path(const std::string& name) {
  struct stat lst {
  }, st{};
  if (::lstat(name.c_str(), &lst) != 0) return;  // missing: the example may be written
  if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return;
  refuse(name + ": exists but is not a regular file; nothing is read or written.\n");
}

LoadedCase load_case_file(const CaseFileAccess& access) {
  check_case_path(access.name);
  LoadedCase lc;
  if (access.write_example && !found_here_or_on_path(access.name)) {
    TextFile f;
    if (!f.open(access.name, TextFile::Append)) unable_to_create(access.name);
    access.write_example(f);
    if (!f.close()) unable_to_create(access.name);
    lc.example_written = true;
  }
  std::optional<std::string> text = read_text(access.name);
  if (!text) refuse(access.cannot_open);
  lc.text = std::move(*text);
  return lc;
}

void save_case_file(const std::string& name, const std::function<void(TextFile&)>& write,
                    TextFile::Mode mode) {
  TextFile f;
  if (!f.open(name, mode)) unable_to_create(name);
  write(f);
  if (!f.close()) unable_to_create(name);
}

// ---- FieldReader ---------------------------------------------------------------------------
FieldReader::FieldReader(std::string text, std::string file)
    : text_(std::move(text)), file_(std::move(file)) {}

void FieldReader::fail(const char* field, const std::string& what) const {
  std::string msg = file_ + ": ";
  if (!record_.empty()) msg += record_ + ": ";
  msg += field;
  msg += ": " + what;
  throw FileFormatError(msg);
}

std::string FieldReader::token(const char* field) {
  while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
  if (pos_ >= text_.size()) fail(field, "missing (the file ends early)");
  std::size_t start = pos_;
  while (pos_ < text_.size() && !is_blank(text_[pos_])) ++pos_;
  std::string t = text_.substr(start, pos_ - start);
  // Read through a C string the field would end at the byte, and what follows it would
  // be taken for the next field.
  if (t.find('\0') != std::string::npos) fail(field, "holds a NUL byte");
  return t;
}

int FieldReader::integer(const char* field) {
  std::string t = token(field);
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(t.c_str(), &end, 10);
  if (t.empty() || *end != '\0' || errno == ERANGE) fail(field, "not a whole number: \"" + t + "\"");
  if (v < -32768 || v > 32767) fail(field, "out of range: " + t);
  return static_cast<int>(v);
}

int FieldReader::integer_in(const char* field, int lo, int hi) {
  int v = integer(field);
  if (v < lo || v > hi)
    fail(field, std::to_string(v) + " outside " + std::to_string(lo) + ".." + std::to_string(hi));
  return v;
}

double FieldReader::real64(const char* field) {
  std::string t = token(field);
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  if (t.empty() || *end != '\0' || !std::isfinite(v) || std::isalpha(static_cast<unsigned char>(t.back())) ||
      t.find_first_of("xXnNiI") != std::string::npos)
    fail(field, "not a number: \"" + t + "\"");
  return v;
}

float FieldReader::real(const char* field) {
  double v = real64(field);
  if (!within_float_limit(v)) fail(field, "out of range");
  return static_cast<float>(v);
}

std::string FieldReader::word(const char* field, std::size_t max_length) {
  std::string t = token(field);
  if (t.size() > max_length)
    fail(field, "\"" + t + "\" longer than " + std::to_string(max_length) + " characters");
  return t;
}

bool FieldReader::at_end() {
  std::size_t p = pos_;
  while (p < text_.size() && is_blank(text_[p])) ++p;
  return p >= text_.size();
}

}  // namespace plat
