// The debugger window as an FLTK window: a row of buttons, the source view in a fixed-pitch
// font whose number column takes clicks, and the output box. Text stays with LF line ends.
#include "platform/debuggerview.h"

#include "platform/fltktoolkit.h"

#if defined(OSTREL_HAVE_FLTK)
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <cstdlib>

#include <vector>

#endif

namespace ostrel::platform {

#if defined(OSTREL_HAVE_FLTK)

namespace {

// The source view: clicks left of the number column's edge toggle a breakpoint and leave the
// caret where it was.
class SourceDisplay : public Fl_Text_Display {
public:
    SourceDisplay(int x, int y, int w, int h, const DebuggerViewEvents& events)
        : Fl_Text_Display(x, y, w, h), events(events) {}
    // Counted in buffer positions from the start of a line; setsource replaces it together with
    // the text it belongs to.
    int32_t numbercolumnwidth = 3;

    int handle(int event) override {
        if (event == FL_PUSH && Fl::event_button() == FL_LEFT_MOUSE && buffer() != nullptr) {
            const int position = xy_to_position(Fl::event_x(), Fl::event_y(), CHARACTER_POS);
            const int start = buffer()->line_start(position);
            // With a width of 3, a click on offsets 0 to 2 of a line reports that line, and one on
            // offset 3 moves the caret. The handler gets a number counted from 1: the line breaks
            // before the line's start, plus one.
            if (position - start < numbercolumnwidth) {
                if (events.numberclick) events.numberclick(buffer()->count_lines(0, start) + 1);
                return 1;
            }
            insert_position(position);
            return 1;
        }
        return Fl_Text_Display::handle(event);
    }
    // FLTK counts the top line from 1 and keeps it in a protected member, which is why the
    // subclass hands it out.
    int32_t topline() const { return mTopLineNum; }

private:
    // Refers to the view's own copy, which therefore has to outlive this widget.
    const DebuggerViewEvents& events;
};

struct ToolbarButton {
    const char* label;
    const char* command;
    const char* tip;
};

// Each command is the text the toolbar handler receives. The labels and tips are handed to FLTK as
// bare pointers, which literals satisfy by living as long as the program.
constexpr ToolbarButton toolbarbuttons[] = {
    {"Continue", "c", "Continue till next break"},
    {"Step", "s", "Step over next statement but step into function"},
    {"Over", "n", "Step over next statement"},
    {"Out", "r", "Step out of current function call"},
    {"To cursor", "cursor", "Run to cursor line"},
    {"Evaluate", "quickevaluate", "Quick expression calculation\ne.g. sqr(15)"},
    {"Command", "execute", "Execute a debugger command\ne.g. variablechange myvariable"},
    {"Breakpoints", "breakpoints", "Edit breakpoint list"},
};

class FltkDebuggerView : public DebuggerView {
public:
    FltkDebuggerView(bool useconsole, DebuggerViewEvents events)
        : events(std::move(events)), window(640, 520, "Ostrel Debugger") {
        constexpr int margin = 6, buttonheight = 26, buttonwidth = 76;
        int x = margin;
        // Eight buttons of 76 with gaps of 2 end at x = 628 in the 640 wide window; a ninth would
        // run past its edge.
        for (const ToolbarButton& button : toolbarbuttons) {
            auto* widget = new Fl_Button(x, margin, buttonwidth, buttonheight, button.label);
            widget->tooltip(button.tip);
            widget->labelsize(12);
            widget->callback(toolbarpressed, this);
            buttons.emplace_back(widget, button.command);
            x += buttonwidth + 2;
        }
        const int top = margin * 2 + buttonheight;
        const int bottom = 520 - margin - buttonheight - margin;
        const int outputheight = 130;
        // With these sizes top is 38 and bottom 482. The source view ends at 482 with a console,
        // else at 346, which leaves 352 to 482 for the output box.
        const int sourcebottom = useconsole ? bottom : bottom - outputheight - margin;
        // The parameter of the same name was moved from and hides the member, so this-> is needed
        // to hand over the callbacks that stay alive.
        source = new SourceDisplay(margin, top, 640 - 2 * margin, sourcebottom - top, this->events);
        source->buffer(&sourcebuffer);
        source->textfont(FL_COURIER);
        source->show_cursor(1);
        output = new Fl_Text_Display(margin, sourcebottom + margin, 640 - 2 * margin, outputheight);
        output->buffer(&outputbuffer);
        output->textfont(FL_COURIER);
        // The box exists even when hidden, so appendoutput and the destructor need no test for it.
        if (useconsole) output->hide();
        auto* ok = new Fl_Return_Button(640 - 2 * (80 + margin), 520 - margin - buttonheight, 80,
                                        buttonheight, "OK");
        ok->callback(okpressed, this);
        auto* abort = new Fl_Button(640 - 80 - margin, 520 - margin - buttonheight, 80,
                                    buttonheight, "Abort");
        abort->callback(cancelpressed, this);
        window.callback(cancelpressed, this);
        window.resizable(source);
        // Widgets created since the window's construction became its children, and the window
        // deletes them; ending the group keeps later widgets out of it.
        window.end();
    }
    // The buffers are declared after the window and so destroyed before it, while the displays
    // live until the window deletes them. Detaching first keeps a display from reaching into a
    // destroyed buffer.
    ~FltkDebuggerView() override {
        source->buffer(nullptr);
        output->buffer(nullptr);
    }

    void show() override {
        window.show();
        Fl::flush();
    }
    void hide() override {
        window.hide();
        Fl::flush();
    }
    // Replacing the text disturbs the caret, so its offset is taken before and put back after, cut
    // to the new length: offset 500 in a text of 300 bytes becomes 300.
    void setsource(const std::string& text, int32_t numbercolumnwidth) override {
        const int caret = source->insert_position();
        sourcebuffer.text(text.c_str());
        source->numbercolumnwidth = numbercolumnwidth;
        source->insert_position(std::min(caret, sourcebuffer.length()));
    }
    void appendoutput(const std::string& text) override {
        outputbuffer.append(text.c_str());
        // The box scrolls to its insert position, so moving that to the end brings the newest
        // output into sight.
        output->insert_position(outputbuffer.length());
        output->show_insert_position();
    }
    int32_t caretline() const override {
        return sourcebuffer.count_lines(0, source->insert_position()) + 1;
    }
    // The top line counts from 1, the index from 0.
    int32_t firstvisibleindex() const override { return source->topline() - 1; }
    void scrollby(int32_t lines) override {
        const int caret = sourcebuffer.skip_lines(source->insert_position(), 0);
        const int line = std::max(0, sourcebuffer.count_lines(0, caret) + lines);
        source->insert_position(sourcebuffer.skip_lines(0, line));
        source->scroll(std::max(1, line + 1), 0);
    }
    void beep() override { fl_beep(FL_BEEP_ERROR); }
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    void message(const std::string& text) override { fl_alert("%s", text.c_str()); }
    std::string selectedtext() override {
        // FLTK returns an allocated copy that the caller has to free.
        char* selected = sourcebuffer.selection_text();
        std::string text = selected != nullptr ? selected : "";
        std::free(selected);
        return text;
    }
    bool askdialog(AskDialogRequest& request, const AskDialogOk& ok) override;
    bool breakpointdialog(BreakpointDialogRequest& request) override;
    // Waits at most 50 ms for events and handles them, so a caller's loop neither spins nor hangs.
    bool pump() override {
        Fl::wait(0.05);
        return true;
    }

private:
    // The buttons share this callback; the widget pressed is looked up in the list to find its
    // command.
    static void toolbarpressed(Fl_Widget* widget, void* data) {
        auto* view = static_cast<FltkDebuggerView*>(data);
        for (const auto& [button, command] : view->buttons) {
            if (button == widget && view->events.toolbar) view->events.toolbar(command);
        }
    }
    static void okpressed(Fl_Widget*, void* data) {
        auto* view = static_cast<FltkDebuggerView*>(data);
        if (view->events.ok) view->events.ok();
    }
    // Abort, Escape and the close box; the window stays open.
    static void cancelpressed(Fl_Widget*, void* data) {
        auto* view = static_cast<FltkDebuggerView*>(data);
        if (view->events.cancel) view->events.cancel();
    }

    // Declared before the window so that it is destroyed after the source view, which refers to
    // it.
    DebuggerViewEvents events;
    Fl_Double_Window window;
    Fl_Text_Buffer sourcebuffer;
    Fl_Text_Buffer outputbuffer;
    SourceDisplay* source = nullptr;
    Fl_Text_Display* output = nullptr;
    std::vector<std::pair<Fl_Widget*, std::string>> buttons;
};

// The ask dialog's window and what its buttons do.
class AskDialog {
public:
    // FLTK keeps the caption and the two label texts as pointers into the request, so those
    // strings must stay unchanged while the dialog lives. The expression is copied into the input
    // and may change.
    AskDialog(AskDialogRequest& request, const AskDialogOk& ok)
        : request(request), ok(ok), window(620, 400, request.caption.c_str()) {
        label = new Fl_Box(10, 10, 360, 24, request.inputlabel.c_str());
        label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        if (request.listbuttons) {
            auto* callstack = new Fl_Button(400, 10, 100, 24, "Callstack");
            callstack->callback(listpressed, this);
            auto* variables = new Fl_Button(510, 10, 100, 24, "Variables");
            variables->callback(listpressed, this);
        }
        input = new Fl_Input(10, 40, 600, 26);
        input->value(request.expression.c_str());
        auto* resultlabel = new Fl_Box(10, 72, 600, 22, request.resultlabel.c_str());
        resultlabel->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        result = new Fl_Text_Display(10, 96, 600, 258);
        result->buffer(&resultbuffer);
        result->textfont(FL_COURIER);
        auto* okbutton = new Fl_Return_Button(420, 364, 90, 26, "OK");
        okbutton->callback(okpressed, this);
        auto* cancel = new Fl_Button(520, 364, 90, 26, "Cancel");
        cancel->callback(cancelpressed, this);
        window.callback(cancelpressed, this);
        window.resizable(result);
        window.size_range(620, 400);
        window.end();
        window.set_modal();
    }
    // The result buffer goes before the window that still holds the display, as in the debugger
    // view.
    ~AskDialog() { result->buffer(nullptr); }

    // Blocks in its own event loop until a button or the close box hides the window. The input's
    // text is written back after a cancel too, so the return value decides whether it counts.
    bool run() {
        window.show();
        input->take_focus();
        while (window.shown()) Fl::wait();
        request.expression = input->value();
        return !cancelled;
    }

private:
    // The callback fills the result text and says whether the dialog ends. On false the window
    // stays open with the result shown, ready for another expression.
    void pressok() {
        request.expression = input->value();
        std::string text;
        fl_cursor(FL_CURSOR_WAIT);
        const bool ends = ok(request.expression, text);
        fl_cursor(FL_CURSOR_DEFAULT);
        resultbuffer.text(text.c_str());
        if (ends) window.hide();
    }
    static void okpressed(Fl_Widget*, void* data) { static_cast<AskDialog*>(data)->pressok(); }
    static void listpressed(Fl_Widget* widget, void* data) {
        auto* dialog = static_cast<AskDialog*>(data);
        // The label tells the two buttons apart, so renaming "Callstack" here means renaming it
        // where the button is made. The command replaces what was typed and then runs as if OK had
        // been pressed.
        dialog->input->value(std::string(widget->label()) == "Callstack" ? "printcallstack"
                                                                         : "printvariables");
        dialog->pressok();
    }
    static void cancelpressed(Fl_Widget*, void* data) {
        auto* dialog = static_cast<AskDialog*>(data);
        dialog->cancelled = true;
        dialog->window.hide();
    }

    AskDialogRequest& request;
    const AskDialogOk& ok;
    Fl_Double_Window window;
    Fl_Text_Buffer resultbuffer;
    Fl_Box* label = nullptr;
    Fl_Input* input = nullptr;
    Fl_Text_Display* result = nullptr;
    bool cancelled = false;
};

bool FltkDebuggerView::askdialog(AskDialogRequest& request, const AskDialogOk& ok) {
    AskDialog dialog(request, ok);
    return dialog.run();
}

// Ends a modal dialog's loop: OK sets its flag, Cancel and the close box only hide the window.
void modalok(Fl_Widget* widget, void* accepted) {
    *static_cast<bool*>(accepted) = true;
    widget->window()->hide();
}
// Serves the button and the window's own callback: a top-level window has no enclosing window, so
// it is hidden itself.
void modalcancel(Fl_Widget* widget, void*) {
    (widget->window() != nullptr ? widget->window() : widget)->hide();
}

// Runs its own event loop and writes the fields back however the dialog ended; the caller has to
// go by the return value.
bool FltkDebuggerView::breakpointdialog(BreakpointDialogRequest& request) {
    Fl_Double_Window dialog(480, 300, "Insert breakpoint");
    auto* manual = new Fl_Round_Button(10, 20, 300, 22, "Manual breakpoint:");
    manual->type(FL_RADIO_BUTTON);
    auto* line = new Fl_Input(190, 48, 280, 24, "Break at line:");
    line->value(request.line.c_str());
    auto* condition = new Fl_Input(190, 100, 280, 24, "Condition (optional):");
    auto* variable = new Fl_Round_Button(10, 150, 300, 22, "Variable change breakpoint:");
    variable->type(FL_RADIO_BUTTON);
    auto* name = new Fl_Input(190, 178, 280, 24, "Variable name:");
    auto* remove = new Fl_Check_Button(40, 262, 180, 22, "Delete breakpoint");
    bool accepted = false;
    auto* ok = new Fl_Return_Button(280, 262, 90, 26, "OK");
    ok->callback(modalok, &accepted);
    auto* cancel = new Fl_Button(380, 262, 90, 26, "Abbrechen");
    cancel->callback(modalcancel);
    dialog.callback(modalcancel);
    dialog.end();
    dialog.set_modal();
    // The radio buttons enable their own fields only.
    const auto update = [&] {
        // A click clears the other radio button of the group, but setting a value in code does
        // not, so both are set.
        manual->value(request.manual ? 1 : 0);
        variable->value(request.manual ? 0 : 1);
        for (Fl_Widget* field : {static_cast<Fl_Widget*>(line), static_cast<Fl_Widget*>(condition)})
            request.manual ? field->activate() : field->deactivate();
        request.manual ? name->deactivate() : name->activate();
    };
    update();
    dialog.show();
    while (dialog.shown()) {
        Fl::wait();
        // Checked after each wait: choosing the variable button turns request.manual false, and
        // update then swaps the enabled fields.
        if ((manual->value() != 0) != request.manual) {
            request.manual = manual->value() != 0;
            update();
        }
    }
    request.line = line->value();
    request.condition = condition->value();
    request.variable = name->value();
    request.remove = remove->value() != 0;
    return accepted;
}

}  // namespace

// The toolkit must have started before the view's constructor builds a window; nullptr tells the
// caller that it could not.
std::unique_ptr<DebuggerView> makefltkdebuggerview(bool useconsole, DebuggerViewEvents events) {
    if (!starttoolkit()) return nullptr;
    return std::make_unique<FltkDebuggerView>(useconsole, std::move(events));
}

#else

std::unique_ptr<DebuggerView> makefltkdebuggerview(bool, DebuggerViewEvents) {
    return nullptr;
}

#endif

}  // namespace ostrel::platform
