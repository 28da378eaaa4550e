// The shell's input: with standard input a terminal, a line editor with history and completion
// (libedit); otherwise, or where libedit is not available (the Windows build), plain lines.
#pragma once

#include <string>
#include <vector>

#include "bounded_line.h"

namespace tx390cli {

class LineReader {
  public:
    // words: what Tab completes (mnemonics, tx390's own commands); an axis digit before a
    // mnemonic is kept ("1S" offers "1SV", "1SA", ...).
    LineReader(bool edit, std::vector<std::string> words);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool editing() const { return edit_; }
    // The next line, without its line break, into `line`; a line longer than kMaxLineLength
    // is dropped as it comes (TooLong), never held whole. At the prompt Ctrl-C drops the line
    // being typed and shows a fresh prompt.
    LineStatus read(const std::string& prompt, std::string& line);
    void remember(const std::string& line);

  private:
    bool edit_;
};

// Whether this build has the line editor.
bool line_editing_available();

}  // namespace tx390cli
