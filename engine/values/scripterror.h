// The script error: the one exception type of the engine, thrown by the
// scanner, the parser, the interpreter and the value factories, and caught by
// value. It carries the message, the source position (name, line, column) and
// whether it is fatal, i.e. passes a script's try/catch.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace ostrel {

// "name " when the name is not empty, then "Line L Col C" when line and column
// are both non-zero. A name without line or column keeps its trailing blank.
std::string errorpositiontext(int32_t line, int32_t column, const std::string& filename);

class OstrelErrorException : public std::exception {
public:
    // An error without a position keeps the defaults.
    explicit OstrelErrorException(std::string message, std::string filename = {}, int32_t line = 0,
                                  int32_t column = 0, bool fatal = false)
        : filename(std::move(filename)),
          line(line),
          column(column),
          message(std::move(message)),
          fatal(fatal) {}

    // The message alone; the position is in getpositiontext/getfulltext.
    const char* what() const noexcept override { return message.c_str(); }

    std::string getpositiontext() const { return errorpositiontext(line, column, filename); }
    // The position text, a blank and the message; only the message when there
    // is no position text.
    std::string getfulltext() const;

    // Set once by the thrower; a copy keeps every field, the fatal flag too.
    std::string filename;  // source name; may be empty
    int32_t line;          // from 1; 0 without a position
    int32_t column;        // from 1; 0 without a position
    std::string message;
    bool fatal;
};

}  // namespace ostrel
