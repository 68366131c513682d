// What every fuzz target shares: the store put back to program start for
// each input, its files in memory, its console output discarded, its
// keyboard fed from the input, and its program stop turned into a throw
// that the target catches, so that the run goes on with the next input.
#pragma once

#include <string>
#include <string_view>

#include "arraystore/io/line_reader.h"
#include "arraystore/io/textio.h"
#include "arraystore/testing/memory_file_system.h"

namespace kov::fuzz {

// Console output is dropped (or shown, see `show`); keyboard lines come from `keyboard()`.
class FuzzConsole final : public Console {
 public:
  void write(std::string_view bytes) override;
  bool read_line(std::string& line) override;
  bool shared_marks() const override { return shared; }

  // The keyboard text, split into lines as the real console splits them.
  void feed(std::string_view text);

  std::size_t written = 0;
  bool shared = false;
  // Set from the environment variable KOV_FUZZ_SHOW: the output goes to
  // standard error, to see what an input does.
  bool show = false;

 private:
  std::string_view keyboard_;
  std::size_t next_ = 0;
  char buffer_[4096];
  LineReader reader_;
};

// POOL, CTL and NAMCOM as at program start (MAXMEM 30000, as the programs
// store it), no file, no open unit, a fixed clock, an empty keyboard.
void reset_store();

testing::MemoryFileSystem& files();
FuzzConsole& fuzz_console();

// Runs `f`; false when the program stopped inside it (a report, a stop, a
// failed statement), true when it returned.
template <typename F>
bool run_until_stop(F&& f);

// Thrown by the exit handler in place of ending the process.
struct ProgramStop {
  int code;
};

template <typename F>
bool run_until_stop(F&& f) {
  try {
    f();
    return true;
  } catch (const ProgramStop&) {
    return false;
  }
}

}  // namespace kov::fuzz
