// Ctrl-C: while a command runs it raises the library's cancel request (a running wait or edge
// search ends, the program goes on); a second one while the same command still runs ends the
// program as Ctrl-C normally does. Between commands it only leaves a note that the caller takes.
#pragma once

#include "tx390/driver.hpp"

namespace tx390cli::interrupt {

void install(const tx390::Driver& driver);

// Marks the span of a command: Ctrl-C cancels instead of noting.
class CommandScope {
  public:
    CommandScope();
    ~CommandScope();
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;
};

// True once after a Ctrl-C (at a prompt, between commands, or one that canceled a command).
bool take();
// True when a Ctrl-C came and has not been taken (does not clear it).
bool pending();

}  // namespace tx390cli::interrupt
