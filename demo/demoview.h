// DemoView: the main window of the demonstration program as the controller sees it, with no
// toolkit in sight: the script box, the result box, the Run and Debug buttons, message boxes,
// opening a file with the desktop's program, its events during a run, and closing.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel {

enum class DemoMessageIcon { error, information };

class DemoView {
public:
    virtual ~DemoView() = default;
    virtual std::string getscript() = 0;
    virtual void setscript(const std::string& text) = 0;
    // Line breaks are LF.
    virtual void setresult(const std::string& text) = 0;
    virtual void messagebox(const std::string& text, const std::string& caption,
                            DemoMessageIcon icon) = 0;
    // Opens the file with the desktop's program for it; false with the reason when it cannot.
    virtual bool openfile(const std::string& path, std::string& error) = 0;
    // While a run is active Run and Debug cannot be pressed.
    virtual void setrunning(bool running) = 0;
    // Ends the debugger's wait for a command as its own close box would.
    virtual void enddebuggerwait() = 0;
    // Lets the windows handle their events while a script runs (the close box among them),
    // waiting at most the milliseconds for one; 0 takes only those already there.
    virtual void pumpevents(int32_t milliseconds) = 0;
    // Closes the window; the program ends.
    virtual void closewindow() = 0;
};

}  // namespace ostrel
