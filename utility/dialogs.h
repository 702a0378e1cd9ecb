// The desktop's modal dialogs for scripts: the message box, the one-line input box and the file
// chooser. Their texts are shown as they are where valid UTF-8, else read in the program's code
// page; a folder the chooser is to open in that exists as its bytes name it is opened as it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vivuzaderez {

// The answer pressed (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No, or what the
// desktop answers otherwise); 0 when no box can be shown. The style holds the buttons in its
// low four bits and the icon above them.
int32_t showmessagebox(const std::string& text, const std::string& caption, uint32_t style);

// True with the edited text after OK; false with the empty text after Cancel or closing, or
// when no box can be shown.
bool inputbox(const std::string& title, const std::string& prompt, std::string& text);

enum class FileChooserOutcome { chosen, cancelled, cannotstart };

// What the script asks of the file chooser, as its texts stand: option words (case-sensitive,
// split at , ; : blank tab CR LF), a filter of name|patterns pairs, an initial path naming a
// folder, or a folder and a proposed name.
struct FileChooserAsk {
    std::string initpath;
    std::string caption;
    std::string options;
    std::string defaultext;
    std::string filter;
};

// Shows the chooser. several tells whether several paths may come back (the "multi" option of
// an open dialog); the paths are those chosen, in the order the dialog gives them.
FileChooserOutcome showfilechooser(const FileChooserAsk& ask, bool& several,
                                   std::vector<std::string>& paths);

}  // namespace vivuzaderez
