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

namespace kov {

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

}  // namespace kov
