// A small program for the end-to-end tests of the program's start and end:
// it does around the store what any program may do for itself. Its static
// initializers open a global std::ofstream on STREAM.TXT, a FILE on
// FILE.TXT, register an atexit handler and make a global object with a
// destructor; main writes a line into each of the two files. The atexit
// handler leaves ATEXIT.TXT and the destructor DESTRUCTOR.TXT, so that a
// test sees which of the four were done.
//
// KOV_CALLER chooses the rest:
//   return: a console record, then the return from main;
//   stop: a console record, then the stop "DONE.";
//   catch, nothrow, reserve: an allocation of 2^62 bytes with new inside
//     try/catch, with new (std::nothrow), and as std::vector::reserve inside
//     try/catch; the record tells what the program saw;
//   handler: as catch, with a new-handler that the program set in its own
//     static initializer (it clears itself, so the retry throws);
//   fill: the record of KOV_CALLER_BYTES bytes shown on an open line, then
//     the return from main.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "arraystore/arraystore.h"

KOV_PROGRAM_POOL(30000)

namespace {

// More than any address space holds; volatile, so that no compiler refuses
// the allocation at compile time.
volatile std::size_t too_much = std::size_t{1} << 62;

void leave_file(const char* name, std::string_view text) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  if (::write(fd, text.data(), text.size()) < 0) std::abort();
  ::close(fd);
}

std::string_view mode() {
  const char* m = std::getenv("KOV_CALLER");
  return m ? m : "";
}

bool handler_called = false;
void own_new_handler() {
  handler_called = true;
  std::set_new_handler(nullptr);
}

std::ofstream stream("STREAM.TXT");
std::FILE* const file = std::fopen("FILE.TXT", "w");
const int registered = std::atexit([] { leave_file("ATEXIT.TXT", "atexit\n"); });
const std::new_handler previous = mode() == "handler" ? std::set_new_handler(own_new_handler) : nullptr;

struct Destructed {
  ~Destructed() { leave_file("DESTRUCTOR.TXT", "destructor\n"); }
} destructed;

// Kept from the optimiser: by the volatile, and as a global.
char* volatile block = nullptr;
std::vector<char> reserved;

std::string_view allocation_outcome(std::string_view m) {
  if (m == "nothrow") {
    block = new (std::nothrow) char[too_much];
    return block ? "GOT IT" : "NULL";
  }
  try {
    if (m == "reserve") {
      reserved.reserve(too_much);
    } else {
      block = new char[too_much];
    }
  } catch (const std::bad_alloc&) {
    return handler_called ? "CAUGHT AFTER THE HANDLER" : "CAUGHT";
  }
  return "GOT IT";
}

}  // namespace

int main() {
  using namespace kov;
  stream << "stream\n";
  if (file) std::fputs("file\n", file);
  if (registered != 0) return 3;
  MAXMEM = 30000;
  const std::string_view m = mode();
  if (m == "return") {
    write_list(6, {"CALLER"});
    return 0;
  }
  if (m == "stop") {
    write_list(6, {"CALLER"});
    STOP("DONE.");
  }
  if (m == "fill") {
    const char* bytes = std::getenv("KOV_CALLER_BYTES");
    static const Layout record("(A)");
    write_formatted(6, record, {" " + std::string(bytes ? std::strtoul(bytes, nullptr, 10) : 0, 'x')});
    return 0;
  }
  write_list(6, {allocation_outcome(m)});
  return 0;
}
