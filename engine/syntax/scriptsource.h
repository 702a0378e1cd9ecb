// Script sources and positions: a script's name with its shared text, and one place in such a
// text (line, column, byte offset, source name) with the three ways a position prints itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ostrel {

// A script's name and its text. The text is shared, never copied, by everything that reads it:
// the scanner and every syntax-tree node cut from it keep a share, so the text lives as long as
// the last node that points into it.
struct ScriptSource {
    std::string name;
    std::shared_ptr<const std::string> text;

    // The text, or a program-wide empty text while none is set (never null).
    const std::string& gettext() const;
    // Gives the source a new shared text; holders of the old text keep theirs.
    void settext(const std::string& newtext);
    void settext(std::string&& newtext);
};

// One place in a script text. A position always names the next byte to be read.
struct ScriptPosition {
    int32_t line = 1;  // counted from 1; 0 means "no position"
    int32_t column = 1;
    int32_t charpos = 0;  // byte offset, counted from 0
    std::string filename;

    // Moves past one byte that was just read. A line feed starts a new line; a carriage return
    // only goes back to column 1, so CR LF counts as one line end and a lone CR stays on the
    // same line.
    void advancepast(unsigned char byte) {
        ++charpos;
        if (byte == '\n') {
            ++line;
            column = 1;
        } else if (byte == '\r') {
            column = 1;
        } else {
            ++column;
        }
    }

    // "L12C5" (the letters pass through the translator), or "" when line is 0.
    std::string linecolumntext() const;
    // The file name, a blank when the name is not empty, then linecolumntext.
    std::string totext() const;
    // As totext, with the file name cut to its last path component.
    std::string toshorttext() const;
};

}  // namespace ostrel
