// End-to-end test support: runs a real program binary in a fresh temporary
// folder with standard input from a file, and collects what it leaves.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace kov::testing {

struct ProgramRun {
  int exit_code = -1;   // -1: did not exit normally
  std::string out;      // standard output, byte for byte
  std::string err;      // standard error
  // The write system calls the program made (write, pwrite and the like, on
  // every descriptor), when RunOptions::count_write_calls; else -1.
  long write_calls = -1;
};

// How a run's standard descriptors are laid, and what else it is given.
// The default is what run(binary, input, timeout) does: input from the
// text given, output and error collected in files of their own.
struct RunOptions {
  enum class Input { Given, Closed };
  enum class Output { Collected, Closed, Full };       // Full: /dev/full
  enum class Error { Collected, Closed, IntoOutput };  // IntoOutput: 2>&1
  Input input = Input::Given;
  Output output = Output::Collected;
  Error error = Error::Collected;
  // Standard input from this file of the folder instead of the text given
  // (for an input too large to hold in a string: a sparse file).
  std::string input_file;
  // RLIMIT_AS of the program in bytes (0: none). Applied only where
  // address_space_limit_works(); elsewhere the run goes without it.
  std::size_t address_space_bytes = 0;
  unsigned timeout_seconds = 0;  // 0: no limit
  // Count the program's write system calls (from the system's accounting
  // of the ended process, before it is reaped).
  bool count_write_calls = false;
  // Variables set in the program's environment, (name, value).
  std::vector<std::pair<std::string, std::string>> environment;
};

// Whether an address-space limit can be set for the programs here: not in a
// build with AddressSanitizer, which reserves terabytes of shadow memory, nor
// under an emulator.
// The one place that decides it, so that any other such setting can be
// added here.
bool address_space_limit_works();

// Whether the programs are built with AddressSanitizer, which ends a run at
// a failed new instead of throwing std::bad_alloc.
bool built_with_address_sanitizer();

class ProgramFolder {
 public:
  ProgramFolder();   // a new empty temporary folder
  ~ProgramFolder();  // removed with everything in it
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  // Runs `binary` in the folder with `input` as its standard input. A run
  // still going after `timeout_seconds` (0: no limit) is killed, and gives
  // exit code -1.
  ProgramRun run(const std::string& binary, const std::string& input = "",
                 unsigned timeout_seconds = 0) const;
  // As above, with the descriptors and limits that `options` give. With
  // standard error merged into standard output, `out` holds both.
  ProgramRun run(const std::string& binary, const std::string& input,
                 const RunOptions& options) const;

  const std::string& path() const { return path_; }
  std::string read(const std::string& name) const;  // "" when missing
  bool exists(const std::string& name) const;
  void write(const std::string& name, const std::string& bytes) const;
  // The names of the files in the folder, sorted.
  std::vector<std::string> files() const;

 private:
  std::string path_;
};

// Replaces every date-time text of the listings ("01:05:09 PM, DECEMBER 21,
// 2026" and its blank fill) with the same number of '#'.
std::string mask_datetimes(const std::string& text);

}  // namespace kov::testing
