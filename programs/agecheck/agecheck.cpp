// agecheck: tells a script by its exit code whether one file was modified
// later than another.
//   agecheck file1 file2
// Exit code 0: file1 is not newer than file2; 1: file1 is newer, or file2
// does not exist; 2: usage error or any other error, with a message line
// that begins with one blank.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int kNotNewer = 0;
constexpr int kNewer = 1;
constexpr int kError = 2;

constexpr std::size_t kNameSize = 256;
constexpr std::string_view kCrashed = "*** agecheck: crashed.  Check file specifications.";

// Writes one message line, led by one blank, and gives the error code.
int fail(std::string_view text) {
  std::string line = " ";
  line.append(text);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  return kError;
}

// The argument as a file name: cut after 256 characters, without the
// blanks and control bytes after its last character above a blank. Empty
// when it holds no such character.
std::string file_name(const char* arg) {
  std::array<char, kNameSize> field;
  field.fill(' ');
  const std::size_t n = std::min(std::strlen(arg), kNameSize);
  std::copy_n(arg, n, field.begin());
  std::size_t len = kNameSize;
  while (len > 0 && static_cast<unsigned char>(field[len - 1]) <= ' ') --len;
  return std::string(field.data(), len);
}

enum class Presence { kPresent, kMissing, kUnknown };

// Whether a file of that name exists; kUnknown when the question itself
// failed (no permission to search a folder, a name too long, ...).
Presence presence(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) == 0) return Presence::kPresent;
  if (errno == ENOENT || errno == ENOTDIR) return Presence::kMissing;
  return Presence::kUnknown;
}

// An existing file, open for reading for the life of the object.
class OpenFile {
 public:
  explicit OpenFile(const std::string& name) : fd_(::open(name.c_str(), O_RDONLY)) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  bool is_open() const { return fd_ >= 0; }
  // The modification time in whole seconds; false when the status of the
  // open file cannot be read.
  bool modified(long long& seconds) const {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return false;
    seconds = static_cast<long long>(st.st_mtime);
    return true;
  }

 private:
  int fd_;
};

int run(int argc, char** argv) {
  if (argc != 3) return fail("Usage: agecheck file1 file2");
  const std::string name1 = file_name(argv[1]);
  if (name1.empty()) return fail("*** agecheck: blank file specification");
  const std::string name2 = file_name(argv[2]);
  if (name2.empty()) return fail("*** agecheck: blank file specification");

  switch (presence(name1)) {
    case Presence::kUnknown:
      return fail(kCrashed);
    case Presence::kMissing:
      return fail("*** agecheck: " + name1 + " does not exist");
    case Presence::kPresent:
      break;
  }
  // A file2 that cannot be looked for is an error, not a missing file.
  switch (presence(name2)) {
    case Presence::kUnknown:
      return fail(kCrashed);
    case Presence::kMissing:
      return kNewer;
    case Presence::kPresent:
      break;
  }

  const OpenFile file1(name1);
  const OpenFile file2(name2);
  if (!file1.is_open() || !file2.is_open()) return fail(kCrashed);
  long long time1 = 0;
  long long time2 = 0;
  if (!file1.modified(time1)) return fail("*** agecheck: unable to get data on file1");
  if (!file2.modified(time2)) return fail("*** agecheck: unable to get data on file2");
  return time1 > time2 ? kNewer : kNotNewer;
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }
