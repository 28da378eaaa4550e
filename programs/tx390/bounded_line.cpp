#include "bounded_line.h"

namespace tx390cli {

LineStatus read_bounded_line(std::FILE* in, std::size_t max_length, std::string& line) {
    line.clear();
    bool any = false;
    bool too_long = false;
    int c;
    while ((c = std::fgetc(in)) != EOF && c != '\n') {
        any = true;
        // Room for one more than the bound: the CR of a CR LF line break.
        if (line.size() <= max_length)
            line.push_back(static_cast<char>(c));
        else
            too_long = true;
    }
    if (!any && c == EOF) return LineStatus::End;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (too_long || line.size() > max_length) {
        line.clear();
        return LineStatus::TooLong;
    }
    return LineStatus::Read;
}

}  // namespace tx390cli
