// Writes to an output stream, and the reason the first of them failed (a full disk, a closed
// pipe), so that the exit status and one line on stderr can say so.
#pragma once

#include <cstdio>
#include <string>

namespace tx390cli {

class Output {
  public:
    explicit Output(std::FILE* stream) : stream_(stream) {}
    std::FILE* stream() const { return stream_; }
    void write(const std::string& text);
    void flush();
    // Flushes, then closes a stream other than stdout.
    void close();
    // 0 while every write got there, else the errno value of the first that failed.
    int error();

  private:
    void keep(int error);
    std::FILE* stream_;
    int error_ = 0;
};

// Standard output, where the reports, the information and the help go.
Output& standard_output();

// status when everything written to standard output got there; else "tx390: cannot write the
// output: <reason>" on stderr and the exit status for an output that cannot be written.
int unless_output_failed(int status);

}  // namespace tx390cli
