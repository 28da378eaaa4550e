// One library-wide lock around every export, so that any thread may call: each export's bus
// exchanges run whole, never interleaved with another thread's. Recursive, so that a window
// procedure that the message pump runs may call back in; a wait lets go of it between its
// polls, so that another thread can read positions while a WaitStop runs.
#pragma once

namespace tx390::platform {

// Answers the calling thread's depth after taking it: 1 for the outermost export.
int lock_exports();
void unlock_exports();

// Lets go of every level this thread holds for the life of the object (the pause between two
// polls), and takes them all back afterwards. Nothing to do on a thread that holds none.
class ExportsUnlocked {
  public:
    ExportsUnlocked();
    ~ExportsUnlocked();
    ExportsUnlocked(const ExportsUnlocked&) = delete;
    ExportsUnlocked& operator=(const ExportsUnlocked&) = delete;

  private:
    int depth_;
};

}  // namespace tx390::platform
