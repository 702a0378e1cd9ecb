// The desktop's modal dialogs: the message box, the one-line input box and the file chooser.
// Behind one small interface there are three back ends: FLTK windows on X11 (when the program
// is built with FLTK and DISPLAY is set; the toolkit starts on the first dialog), answers read
// from a file for tests and unattended runs, and no display at all, where nothing can be asked.
//
// The environment variable OSTREL_DIALOG_ANSWERS names the answers file and selects the
// scripted back end whatever the display. OSTREL_DIALOG_LOG names the file that the scripted
// back end appends what it was asked to (standard error when it is not set).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::platform {

// The buttons of a message box: the low four bits of its style.
enum MessageBoxButtons : uint32_t {
    messagebox_ok = 0,
    messagebox_okcancel = 1,
    messagebox_abortretryignore = 2,
    messagebox_yesnocancel = 3,
    messagebox_yesno = 4,
    messagebox_retrycancel = 5,
};
// The icon of a message box: bits 4 to 7 of its style.
enum MessageBoxIcon : uint32_t {
    messageicon_error = 0x10,
    messageicon_question = 0x20,
    messageicon_warning = 0x30,
    messageicon_information = 0x40,
};
// The answers of a message box; 0 when it could not be shown.
enum MessageBoxAnswer : int32_t {
    answer_none = 0,
    answer_ok = 1,
    answer_cancel = 2,
    answer_abort = 3,
    answer_retry = 4,
    answer_ignore = 5,
    answer_yes = 6,
    answer_no = 7,
};

// The option flags of a file chooser.
enum FileChooserFlags : uint32_t {
    chooser_overwriteprompt = 0x2,
    chooser_pickfolders = 0x20,
    chooser_allowmultiselect = 0x200,
    chooser_pathmustexist = 0x800,
    chooser_filemustexist = 0x1000,
};

struct FileType {
    std::string name;
    std::string patterns;  // separated by ";", as "*.txt;*.md"
};

struct FileChooserRequest {
    bool save = false;
    uint32_t flags = 0;
    std::string caption;     // empty: the toolkit's own title
    std::string defaultext;  // empty: none
    std::vector<FileType> types;
    std::string folder;        // where to start; empty: the toolkit's choice
    std::string proposedname;  // empty: none
};

enum class ChooserOutcome { chosen, cancelled, cannotstart };

class DesktopDialogs {
public:
    virtual ~DesktopDialogs();
    // The answer pressed, or answer_none when the box could not be shown.
    virtual int32_t messagebox(const std::string& text, const std::string& caption,
                               uint32_t style) = 0;
    // True when the box ended with OK, with the edited text; false with the empty text on
    // Cancel, on closing and when the box could not be shown.
    virtual bool inputbox(const std::string& title, const std::string& prompt,
                          std::string& text) = 0;
    // The chosen paths (one unless the request allows several) when the outcome is chosen.
    virtual ChooserOutcome filechooser(const FileChooserRequest& request,
                                       std::vector<std::string>& paths) = 0;
    // Called from the toolkit's events while a dialog waits (a close of the program's main
    // window, which the dialog's modality would otherwise ignore): ends that dialog as its
    // close box does, so that it returns at once. A message box without an answer for closing
    // answers answer_none, the input box and the file chooser are cancelled. False when no
    // dialog is up.
    virtual bool closeshown() { return false; }
};

// No display: a message box writes its caption and text to standard error and answers
// answer_none; the input box is cancelled; the file chooser cannot start.
class NoDisplayDialogs : public DesktopDialogs {
public:
    int32_t messagebox(const std::string& text, const std::string& caption,
                       uint32_t style) override;
    bool inputbox(const std::string& title, const std::string& prompt, std::string& text) override;
    ChooserOutcome filechooser(const FileChooserRequest& request,
                               std::vector<std::string>& paths) override;
};

// Answers from a text file, one line per dialog, taken in order (the file is read when the
// first dialog asks):
//   message box: a button name (ok, cancel, abort, retry, ignore, yes, no) or a number;
//   input box:   "ok" and a blank and the text, or "cancel";
//   file chooser: "cancel", or the chosen paths separated by tab characters.
// When the lines run out, a message box answers answer_none and the other dialogs are
// cancelled. Every dialog appends one line to the log: the dialog's name and its inputs,
// separated by tabs, with line feeds and carriage returns written as \n and \r:
//   messagebox CAPTION TEXT STYLE-IN-HEX
//   inputbox TITLE PROMPT TEXT
//   filechooser open|save FLAGS-IN-HEX CAPTION DEFAULTEXT FOLDER NAME TYPES (name=patterns,
//   joined by "|")
class ScriptedDialogs : public DesktopDialogs {
public:
    ScriptedDialogs(std::string answerspath, std::string logpath)
        : answerspath(std::move(answerspath)), logpath(std::move(logpath)) {}
    int32_t messagebox(const std::string& text, const std::string& caption,
                       uint32_t style) override;
    bool inputbox(const std::string& title, const std::string& prompt, std::string& text) override;
    ChooserOutcome filechooser(const FileChooserRequest& request,
                               std::vector<std::string>& paths) override;

private:
    // The next answer line; false when there is none left.
    bool nextanswer(std::string& line);
    void log(const std::vector<std::string>& fields) const;

    std::string answerspath;
    std::string logpath;
    bool loaded = false;
    std::vector<std::string> answers;
    size_t next = 0;
};

// The FLTK back end; null when the program is built without FLTK or no display is set.
std::unique_ptr<DesktopDialogs> makefltkdialogs();

// The process's back end, chosen on first use: scripted when OSTREL_DIALOG_ANSWERS is set,
// else FLTK when there is a display, else none.
DesktopDialogs& desktopdialogs();
// Replaces the back end (tests); null goes back to the choice by the environment.
void setdesktopdialogs(std::unique_ptr<DesktopDialogs> dialogs);

}  // namespace ostrel::platform
