#include "output.h"

#include <cerrno>
#include <cstring>

#include "session.h"

namespace tx390cli {

// Kept at the first failure: the stream forgets what it could not write, so a later flush
// succeeds, and errno soon tells of something else.
void Output::keep(int error) {
    if (error_ == 0) error_ = error != 0 ? error : EIO;
}

void Output::write(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) keep(errno);
}

void Output::flush() {
    // A printf that failed before, with nothing buffered behind it, leaves only the error flag;
    // errno still holds why then, unless something else failed since.
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) keep(errno);
}

void Output::close() {
    flush();
    if (stream_ != stdout && std::fclose(stream_) != 0) keep(errno);
    stream_ = nullptr;
}

int Output::error() {
    if (stream_ != nullptr) flush();
    return error_;
}

Output& standard_output() {
    static Output output(stdout);
    return output;
}

int unless_output_failed(int status) {
    const int error = standard_output().error();
    if (error == 0) return status;
    std::fprintf(stderr, "tx390: cannot write the output: %s\n", std::strerror(error));
    return kExitSystem;
}

}  // namespace tx390cli
