// The start and the end of a program that links the store.
//
// Start: before any static initializer of the program runs, each of the
// standard descriptors 0, 1 and 2 that is closed is occupied by /dev/null,
// opened so that a console write or read there fails as on a closed
// descriptor (read-only for 1 and 2, write-only for 0). No file that the
// program opens later can take it, and the console never writes into one.
// The same step registers the last exit-time handler of the process.
//
// End: one sequence of steps for STOP, every failure and the return from
// main. The text units are disconnected with their records written, the
// console's open line is ended and its output written out, and the exit code
// is chosen: 1 when a step fails, each failure reported on standard error.
// STOP and the failures run the steps and exit, so that the program's own
// exit-time work follows. The return from main (or exit) runs them in the
// last exit-time handler, after all of the program's own exit-time work;
// when a step fails there, stdio's files are flushed and the run ends with
// exit code 1.
//
// The store's own allocations that fail end the run the same way, with the
// message "KOV: memory allocation failed: out of memory" and exit code 1.
// Its handler for them is in force only while the store's own code runs
// (a StoreCall is alive), so that no exception has to be made when memory
// is gone; the program's own allocations behave as C++ says, under its own
// new-handler, which is given back on the way out of the store and at the
// end of the run.
#pragma once

#include <new>
#include <string_view>

namespace kov {

// Stop with a text, or without one ("Stop - Program terminated."); exit code 0.
[[noreturn]] void STOP(std::string_view text);
[[noreturn]] void STOP();
// Writes `message` on standard error, after what the console output holds.
void write_error_output(std::string_view message);
// The failure of a statement that nothing handles; exit code 1.
// `statement` names its kind ("READ", "WRITE", "OPEN", "CLOSE", ...).
[[noreturn]] void io_failure(std::string_view statement, int unit, std::string_view cause);
// The failure of a read whose line is longer than kLineLimitBytes
// (line_reader.h).
[[noreturn]] void line_too_long(std::string_view statement, int unit);

// Runs the end steps (once) and ends the program with `code`, or with 1
// when a step fails.
[[noreturn]] void end_program(int code);

// The end of a run whose allocation inside the store failed.
[[noreturn]] void store_out_of_memory();

// Alive while a routine of the store runs: its failed allocations end the
// run through store_out_of_memory, never by an exception. Calls nest.
class StoreCall {
 public:
  StoreCall() noexcept;
  ~StoreCall();
  StoreCall(const StoreCall&) = delete;
  StoreCall& operator=(const StoreCall&) = delete;

 private:
  std::new_handler outer_;
};

// ---- seams for tests -------------------------------------------------------

// Called with the exit code once the end steps have run; must not return
// (the real one exits, a test's throws).
using ExitHandler = void (*)(int code);
void set_exit_handler(ExitHandler handler);

// Console marks cleared, text units disconnected without writing, the end
// steps ready to run again.
void reset_text_state();

}  // namespace kov
