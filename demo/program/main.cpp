// ostreldemo: a window in which a script is typed, run, debugged, and kept for the next start.
// It puts the user's own home in place of another user's, chooses its settings file, works off
// the deferred-delete list kept there at its end, and ends at once with a line on standard error
// when there is no display, or no font to draw with. A standard stream it was started without is taken first, so that neither a script's file
// nor the display's connection becomes it and gets what the libraries write there.
//
// The environment variable OSTRELDEMO_RESULTLOG names a file to which every result shown is
// appended, so that an unattended run can be checked.
#include <cstdlib>
#include <iostream>

#include "demo/democontroller.h"
#include "demo/program/fltkdemoview.h"
#include "demo/settingsfile.h"
#include "engine/debugger/viewdebuggerwindow.h"
#include "engine/sysfunctions/installsystemfunctions.h"
#include "platform/desktop/fltktoolkit.h"
#include "platform/filesizelimit.h"
#include "platform/process.h"
#include "platform/standardstreams.h"
#include "utility/largepages.h"
#include "utility/paths.h"
#include "utility/tempnames.h"
#include "utility/userfiles.h"

namespace {

constexpr const char* ininame = "ostreldemo.ini";

}  // namespace

int main() {
    ostrel::platform::takeclosedstandardstreams();
    // Before the toolkit and its font library read the home: another user's is not handed on.
    vivuzaderez::useownhome([] { return ostrel::firstsettingschoice(ininame); }, "ostreldemo");
    vivuzaderez::keeplargeblocksinheap();
    ostrel::platform::keepchildexitcodes();
    ostrel::platform::failwritespastfilesizelimit();
    switch (ostrel::platform::starttoolkit("ostreldemo")) {
    case ostrel::platform::ToolkitStart::started: break;
    case ostrel::platform::ToolkitStart::nodisplay:
        std::cerr << "ostreldemo: no display (DISPLAY is not set or cannot be opened)\n";
        return 1;
    case ostrel::platform::ToolkitStart::nofonts:
        std::cerr << "ostreldemo: no fonts (fontconfig knows none to draw the window with)\n";
        return 1;
    }
    ostrel::installsystemfunctions();
    ostrel::DemoSettings settings;
    std::string error;
    // A failed choice has logged its line and left the first choice, which is used all the same.
    ostrel::selectsettingsfile("ostreldemo", ininame, "Larkwood Labs", settings.profilepath, error);
    vivuzaderez::deletelaterprofilepath = settings.profilepath;
    vivuzaderez::deletelatersection = "DeleteLater";
    vivuzaderez::DeleteLaterList deletelater;
    deletelater.profilepath = settings.profilepath;
    settings.helpfile = vivuzaderez::getprogrampath("ostrel.txt");
    const char* resultlog = std::getenv("OSTRELDEMO_RESULTLOG");
    if (resultlog != nullptr) settings.resultlog = resultlog;
    settings.makefrontend = [] { return ostrel::makedialogdebugger(false); };

    ostrel::FltkDemoView view;
    ostrel::DemoController controller(view, settings);
    controller.start();
    view.run(controller);
    return 0;
}
