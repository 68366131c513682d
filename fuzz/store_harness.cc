#include "fuzz/store_harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "arraystore/base/never_destroyed.h"
#include "arraystore/files/database_file.h"
#include "arraystore/io/console.h"
#include "arraystore/io/program_end.h"
#include "arraystore/memory/store.h"

// The working memory of the programs.
KOV_PROGRAM_POOL(30000)

namespace kov::fuzz {
namespace {

[[noreturn]] void throw_stop(int code) { throw ProgramStop{code}; }

// The clock is fixed so that an input always runs the same way.
void fixed_clock(DateTime& t) { t = {2026, 12, 21, 13, 5, 9}; }

}  // namespace

void FuzzConsole::write(std::string_view bytes) {
  written += bytes.size();
  if (show) std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

bool FuzzConsole::read_line(std::string& line) {
  return reader_.next(
      line,
      [this](char* buf, std::size_t n) -> ssize_t {
        const std::size_t take = std::min(n, keyboard_.size() - next_);
        std::memcpy(buf, keyboard_.data() + next_, take);
        next_ += take;
        return static_cast<ssize_t>(take);
      },
      [] { line_too_long("READ", kDefaultUnit); });
}

void FuzzConsole::feed(std::string_view text) {
  // Only a view is kept, so the text must outlive the reads.
  keyboard_ = text;
  next_ = 0;
  reader_.attach(buffer_, sizeof buffer_);
}

// Both stay installed to the end of the process, whose last step still
// uses them: never destroyed.
testing::MemoryFileSystem& files() {
  static NeverDestroyed<testing::MemoryFileSystem> fs;
  return fs.value;
}

FuzzConsole& fuzz_console() {
  static NeverDestroyed<FuzzConsole> console;
  return console.value;
}

void reset_store() {
  set_file_system(&files());
  reset_database_units();
  reset_text_state();
  files().clear();
  reset_global_areas();
  MAXMEM = 30000;
  FuzzConsole& c = fuzz_console();
  c.written = 0;
  c.shared = false;
  c.show = std::getenv("KOV_FUZZ_SHOW") != nullptr;
  c.feed({});
  set_console(&c);
  set_exit_handler(throw_stop);
  set_clock(fixed_clock);
}

}  // namespace kov::fuzz
