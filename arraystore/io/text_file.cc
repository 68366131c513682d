// The text file unit: records of characters ended by CR LF, written and
// read through one large buffer and the file layer.
#include "arraystore/io/text_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "arraystore/base/file_layer.h"
#include "arraystore/base/never_destroyed.h"
#include "arraystore/io/line_reader.h"
#include "arraystore/io/program_end.h"
#include "arraystore/io/text_items.h"

namespace kov {
namespace {

// Large enough that an export of many element lines makes few system calls.
constexpr std::size_t kTextBufferBytes = std::size_t{1} << 20;

struct TextUnit {
  int fd = -1;
  bool output = false;
  std::unique_ptr<char[]> buffer;  // made at the first open, kept for later ones
  std::size_t used = 0;            // output: bytes waiting in the buffer
  LineReader reader;               // input
};

// Never destroyed: the end of the run writes the records it holds.
NeverDestroyed<TextUnit> kept_text_unit;
TextUnit& text_unit = kept_text_unit.value;

void ensure_buffer(TextUnit& u) {
  if (!u.buffer) u.buffer = std::make_unique<char[]>(kTextBufferBytes);
}

// Writes all n bytes; false with the cause when the file takes them not.
bool write_all(int fd, const char* p, std::size_t n, const char*& cause) {
  while (n > 0) {
    ssize_t r = file_system().write(fd, p, n);
    if (r < 0) {
      cause = std::strerror(errno);
      return false;
    }
    if (r == 0) {
      cause = "no room for the text";
      return false;
    }
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

void flush_buffer(TextUnit& u, int unit) {
  std::size_t n = u.used;
  u.used = 0;
  const char* cause = "";
  if (!write_all(u.fd, u.buffer.get(), n, cause)) io_failure("WRITE", unit, cause);
}

TextUnit& connected_unit(std::string_view statement, int unit) {
  if (unit != kTextUnit || text_unit.fd < 0) io_failure(statement, unit, "the unit is not connected");
  return text_unit;
}

TextUnit& input_unit(std::string_view statement, int unit) {
  TextUnit& u = connected_unit(statement, unit);
  if (u.output) io_failure(statement, unit, "the unit is connected for writing");
  return u;
}

// The reads of the line reader on the unit's file.
auto file_reader(TextUnit& u, int unit) {
  return [&u, unit](char* buf, std::size_t n) -> ssize_t {
    ssize_t r = file_system().read(u.fd, buf, n);
    if (r < 0) io_failure("READ", unit, std::strerror(errno));
    return r;
  };
}

// The refusal of a line longer than the line reader holds.
auto line_refusal(int unit) {
  return [unit] { line_too_long("READ", unit); };
}

// Disconnects the unit; the buffered records are written unless `drop`.
// False when the write or the close fails, with `failure` telling which.
bool disconnected(int unit, bool drop, text_units::TextUnitFailure& failure) {
  TextUnit& u = text_unit;
  if (u.fd < 0) return true;
  int fd = u.fd;
  u.fd = -1;  // a failure below must not come back here
  std::size_t n = u.output && !drop ? u.used : 0;
  u.used = 0;
  const char* cause = "";
  bool written = write_all(fd, u.buffer.get(), n, cause);
  int closed = file_system().close(fd);
  int close_error = errno;
  if (drop) return true;
  if (!written) {
    failure = {"WRITE", unit, cause};
    return false;
  }
  if (closed != 0) {
    failure = {"CLOSE", unit, std::strerror(close_error)};
    return false;
  }
  return true;
}

// As disconnected, a failure ending the program.
void disconnect(int unit, bool drop) {
  text_units::TextUnitFailure failure;
  if (!disconnected(unit, drop, failure)) io_failure(failure.statement, failure.unit, failure.cause);
}

void require_text_unit(std::string_view statement, int unit) {
  if (unit != kTextUnit) io_failure(statement, unit, "not a text file unit");
}

}  // namespace

namespace text_units {

void text_write_record(std::string_view statement, int unit, std::string_view record) {
  TextUnit& u = connected_unit(statement, unit);
  if (!u.output) io_failure(statement, unit, "the unit is connected for reading");
  std::size_t need = record.size() + 2;
  if (need > kTextBufferBytes - u.used) {
    flush_buffer(u, unit);
    if (need > kTextBufferBytes) {
      const char* cause = "";
      if (!write_all(u.fd, record.data(), record.size(), cause) || !write_all(u.fd, "\r\n", 2, cause)) {
        io_failure("WRITE", unit, cause);
      }
      return;
    }
  }
  char* p = u.buffer.get() + u.used;
  std::memcpy(p, record.data(), record.size());
  p[record.size()] = '\r';
  p[record.size() + 1] = '\n';
  u.used += need;
}

bool text_read_line(std::string_view statement, int unit, std::string& line) {
  TextUnit& u = input_unit(statement, unit);
  return u.reader.next(line, file_reader(u, unit), line_refusal(unit));
}

bool text_read_line_view(std::string_view statement, int unit, std::string_view& line) {
  TextUnit& u = input_unit(statement, unit);
  return u.reader.next_view(line, file_reader(u, unit), line_refusal(unit));
}

bool disconnect_text_units(TextUnitFailure& failure) { return disconnected(kTextUnit, false, failure); }

void drop_text_units() {
  TextUnitFailure ignored;
  disconnected(kTextUnit, true, ignored);
}

}  // namespace text_units

void open_text_output(int unit, std::string_view path) {
  const StoreCall store_call;
  require_text_unit("OPEN", unit);
  disconnect(unit, false);
  std::string name = file_path(path);
  int fd = file_system().open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) io_failure("OPEN", unit, name + ": " + std::strerror(errno));
  ensure_buffer(text_unit);
  text_unit.fd = fd;
  text_unit.output = true;
  text_unit.used = 0;
}

bool open_text_input(int unit, std::string_view path, std::string* refusal) {
  const StoreCall store_call;
  require_text_unit("OPEN", unit);
  disconnect(unit, false);
  if (refusal) refusal->clear();
  std::string why;
  auto refuse = [&](int fd) {
    if (fd >= 0) file_system().close(fd);
    if (refusal) *refusal = why;
    return false;
  };
  std::string name = file_path(path);
  // Without O_NONBLOCK the open of a pipe that no one writes would wait for
  // ever; a regular file is read as usual once it is known to be one.
  int fd = file_system().open(name.c_str(), O_RDONLY | O_NONBLOCK, 0);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;  // no such file: nothing to tell
    why = std::strerror(errno);
    return refuse(fd);
  }
  // A name that opens but is no regular file (a folder, a device, a pipe)
  // is no text file.
  if (!file_system().is_regular_file(fd, why)) return refuse(fd);
  if (file_system().set_blocking(fd) != 0) {
    why = std::strerror(errno);
    return refuse(fd);
  }
  ensure_buffer(text_unit);
  text_unit.fd = fd;
  text_unit.output = false;
  text_unit.used = 0;
  text_unit.reader.attach(text_unit.buffer.get(), kTextBufferBytes);
  return true;
}

void close_text(int unit) {
  const StoreCall store_call;
  if (unit == kTextUnit) disconnect(unit, false);
}

}  // namespace kov
