// The demonstration program's window on FLTK: the script and result boxes, Run, Debug, Syntax
// and About, handed to a DemoController.
#pragma once

#include <memory>

#include "demo/democontroller.h"
#include "demo/demoview.h"

namespace ostrel {

class FltkDemoWindow;

class FltkDemoView : public DemoView {
public:
    FltkDemoView();
    ~FltkDemoView() override;

    // Shows the window, wired to the controller, and runs the toolkit until the window closes.
    void run(DemoController& controller);

    std::string getscript() override;
    void setscript(const std::string& text) override;
    void setresult(const std::string& text) override;
    void messagebox(const std::string& text, const std::string& caption,
                    DemoMessageIcon icon) override;
    bool openfile(const std::string& path, std::string& error) override;
    void setrunning(bool running) override;
    void enddebuggerwait() override;
    void pumpevents(int32_t milliseconds) override;
    void closewindow() override;

private:
    std::unique_ptr<FltkDemoWindow> window;
};

}  // namespace ostrel
