// The debugger window as an FLTK window: a row of buttons, the source view in a fixed-pitch
// font whose number column takes clicks, the output box, the toolbar's tip window and a 500 ms
// timer; and its two dialogs, placed where the window asks. Text stays with LF line ends.
#include "platform/debuggerview.h"

#include "platform/desktop/fltktoolkit.h"

#if defined(OSTREL_HAVE_FLTK)
#include "platform/desktop/fltkpiecedtext.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#endif

namespace ostrel::platform {

#if defined(OSTREL_HAVE_FLTK)

namespace {

// The source view: clicks into the text left of the number column's edge toggle a breakpoint
// and leave the caret where it was; other clicks into the text place the caret and may start a
// selection. Clicks beside the text (its scroll bars) are the toolkit's: the text is found for
// any point, the last line's below it, so that the left arrow of the horizontal scroll bar was
// taken for the last visible line's number.
// A click's character is found with line measures continued; what a click into the number
// column does (a message box among it) runs without.
class SourceDisplay : public ContinuedMeasuresBox<Fl_Text_Display> {
public:
    SourceDisplay(int x, int y, int w, int h, const DebuggerViewEvents& events)
        : ContinuedMeasuresBox(x, y, w, h), events(events) {}
    int32_t numbercolumnwidth = 3;

    int handle(int event) override {
        if (event == FL_PUSH && Fl::event_button() == FL_LEFT_MOUSE && buffer() != nullptr &&
            Fl::event_inside(text_area.x, text_area.y, text_area.w, text_area.h)) {
            const int position = clickposition();
            const int start = buffer()->line_start(position);
            if (position - start < numbercolumnwidth) {
                if (isbelowtext()) return 1;
                if (events.numberclick) events.numberclick(buffer()->count_lines(0, start) + 1);
                return 1;
            }
            // The caret goes to the click, and a drag from there selects.
            insert_position(position);
        }
        return ContinuedMeasuresBox::handle(event);
    }
    int32_t topline() const { return mTopLineNum; }

private:
    int clickposition() const {
        const LineMeasuresContinued continued;
        return xy_to_position(Fl::event_x(), Fl::event_y(), CHARACTER_POS);
    }
    // Below the last line a click still finds that line's end, yet it is on no line.
    bool isbelowtext() const {
        int x = 0, y = 0;
        return position_to_xy(buffer()->length(), &x, &y) != 0 && Fl::event_y() >= y + mMaxsize;
    }

    const DebuggerViewEvents& events;
};

struct ToolbarButton {
    const char* label;
    const char* command;
    int width;
    // A wider gap before the button.
    bool group;
};

constexpr ToolbarButton toolbarrow[] = {
    {"Continue", "c", 60, false},
    {"Step", "s", 36, false},
    {"Over", "n", 36, false},
    {"Out", "r", 32, false},
    {"To cursor", "cursor", 62, false},
    {"Evaluate", "quickevaluate", 58, true},
    {"Command", "execute", 68, false},
    {"Breakpoints", "breakpoints", 76, false},
    {"Variables", "variables", 60, false},
    {"Call stack", "callstack", 62, false},
    {"Quit", "q", 34, true},
};

ScreenRectangle rectangleof(const Fl_Widget& widget) {
    return {widget.x(), widget.y(), widget.x() + widget.w(), widget.y() + widget.h()};
}

// The toolbar's tip: a borderless window, white, with the text centred and broken at its line
// feeds.
class TipWindow : public Fl_Menu_Window {
public:
    TipWindow() : Fl_Menu_Window(200, 200) {
        clear_border();
        set_override();
        end();
    }
    std::string text;

    void draw() override {
        fl_color(FL_WHITE);
        fl_rectf(0, 0, w(), h());
        fl_color(FL_BLACK);
        fl_rect(0, 0, w(), h());
        fl_font(FL_HELVETICA, tipfontsize);
        fl_draw(text.c_str(), 0, 0, w(), h(), FL_ALIGN_CENTER);
    }
    static constexpr int tipfontsize = 12;
};

// Where a dialog opens: centred over the debugger window, then as the placement says.
void placedialogwindow(Fl_Window& dialog, const Fl_Window& main, const DialogPlacement& placement) {
    const int x = main.x() + (main.w() - dialog.w()) / 2;
    const int y = main.y() + (main.h() - dialog.h()) / 2;
    ScreenRectangle own{x, y, x + dialog.w(), y + dialog.h()};
    if (placement.place) own = placement.place(own);
    dialog.resize(own.left, own.top, own.width(), own.height());
}

// The toolkit's message boxes end with "Close"; the debugger's are acknowledged with OK.
class OkButton {
public:
    OkButton() : saved(fl_close) { fl_close = fl_ok; }
    OkButton(const OkButton&) = delete;
    OkButton& operator=(const OkButton&) = delete;
    ~OkButton() { fl_close = saved; }

private:
    const char* saved;
};

// The close box keeps the dialog's rectangle first; Escape, which reaches the same callback, is
// Cancel alone.
void keepclosedrectangle(const Fl_Window& dialog, const DialogPlacement& placement) {
    if (Fl::event() == FL_CLOSE && placement.closebox) placement.closebox(rectangleof(dialog));
}

class FltkDebuggerView : public DebuggerView {
public:
    FltkDebuggerView(bool useconsole, DebuggerViewEvents events)
        : events(std::move(events)), window(640, 520, "Ostrel Debugger") {
        constexpr int margin = 6, buttonheight = 26;
        int x = margin;
        for (const ToolbarButton& button : toolbarrow) {
            if (button.group) x += 8;
            auto* widget = new Fl_Button(x, margin, button.width, buttonheight, button.label);
            widget->labelsize(11);
            widget->callback(toolbarpressed, this);
            buttons.emplace_back(widget, button.command);
            x += button.width + 2;
        }
        const int top = margin * 2 + buttonheight;
        const int bottom = 520 - margin - buttonheight - margin;
        const int outputheight = 130;
        const int sourcebottom = useconsole ? bottom : bottom - outputheight - margin;
        source = new SourceDisplay(margin, top, 640 - 2 * margin, sourcebottom - top, this->events);
        source->buffer(&sourcebuffer);
        source->textfont(FL_COURIER);
        source->show_cursor(1);
        output = new ContinuedMeasuresBox<Fl_Text_Display>(margin, sourcebottom + margin,
                                                           640 - 2 * margin, outputheight);
        output->buffer(&outputbuffer);
        output->textfont(FL_COURIER);
        if (useconsole) output->hide();
        auto* ok = new Fl_Return_Button(640 - 2 * (80 + margin), 520 - margin - buttonheight, 80,
                                        buttonheight, "OK");
        ok->callback(okpressed, this);
        auto* abort = new Fl_Button(640 - 80 - margin, 520 - margin - buttonheight, 80,
                                    buttonheight, "Abort");
        abort->callback(cancelpressed, this);
        window.callback(cancelpressed, this);
        window.resizable(source);
        // Narrower, the toolbar's buttons would run into each other; lower, the source view
        // would vanish under the boxes below it.
        constexpr int minimumsource = 120;
        window.size_range(x - 2 + margin, 520 - (sourcebottom - top) + minimumsource);
        window.end();
        Fl::add_timeout(0.5, ticked, this);
    }
    ~FltkDebuggerView() override {
        Fl::remove_timeout(ticked, this);
        source->buffer(nullptr);
        output->buffer(nullptr);
    }

    // Raising the window at a stop would bury a tip that is showing.
    void show() override {
        window.show();
        if (tip.shown()) tip.show();
        Fl::flush();
    }
    void hide() override {
        tip.hide();
        window.hide();
        Fl::flush();
    }
    void setsource(const std::string& text, int32_t numbercolumnwidth) override {
        const int caret = source->insert_position();
        sourcebuffer.text(text.c_str());
        source->numbercolumnwidth = numbercolumnwidth;
        source->insert_position(std::min(caret, sourcebuffer.length()));
    }
    void appendoutput(const std::string& text) override {
        outputbuffer.append(text.c_str());
        output->insert_position(outputbuffer.length());
        output->show_insert_position();
    }
    int32_t caretline() const override {
        return sourcebuffer.count_lines(0, source->insert_position()) + 1;
    }
    int32_t firstvisibleindex() const override { return source->topline() - 1; }
    void scrollby(int32_t lines) override {
        const int caret = sourcebuffer.skip_lines(source->insert_position(), 0);
        const int line = std::max(0, sourcebuffer.count_lines(0, caret) + lines);
        source->insert_position(sourcebuffer.skip_lines(0, line));
        source->scroll(std::max(1, line + 1), 0);
    }
    void beep() override { fl_beep(FL_BEEP_ERROR); }
    void message(const std::string& text) override {
        const OkButton ok;
        fl_message_title(window.label());
        fl_alert("%s", text.c_str());
    }
    std::string getselectedtext() override {
        char* selected = sourcebuffer.selection_text();
        std::string text = selected != nullptr ? selected : "";
        std::free(selected);
        return text;
    }
    bool askdialog(AskDialogRequest& request, const AskDialogOk& ok) override;
    bool breakpointdialog(BreakpointDialogRequest& request) override;
    bool pump() override {
        Fl::wait(0.05);
        return true;
    }

    ScreenRectangle windowrectangle() const override { return rectangleof(window); }
    ScreenRectangle workarea() const override {
        const Area work = screenworkarea(window.x(), window.y());
        return {work.x, work.y, work.x + work.w, work.y + work.h};
    }
    std::vector<ToolbarButtonPlace> toolbarbuttons() const override {
        std::vector<ToolbarButtonPlace> places;
        for (const auto& [button, command] : buttons)
            places.push_back({command, rectangleof(*button)});
        return places;
    }
    // The edges of the work area the tip stays within: the toolkit's own measure would be the
    // first screen's on a display of several X screens.
    int32_t screenwidth() const override { return workarea().right; }
    int32_t screenheight() const override { return workarea().bottom; }
    void cursor(int32_t& x, int32_t& y) const override {
        int mousex = 0, mousey = 0;
        Fl::get_mouse(mousex, mousey);
        x = mousex;
        y = mousey;
    }
    int64_t milliseconds() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // The line feeds count as blanks here; the tip is drawn with its breaks.
    void measuretip(const std::string& text, int32_t& width, int32_t& height) const override {
        std::string line = text;
        std::replace(line.begin(), line.end(), '\n', ' ');
        fl_font(FL_HELVETICA, TipWindow::tipfontsize);
        int w = 0, h = 0;
        fl_measure(line.c_str(), w, h, 0);
        width = std::min(w, 600);
        height = h;
    }
    void showtip(const std::string& text, int32_t x, int32_t y, int32_t width,
                 int32_t height) override {
        tip.text = text;
        tip.resize(x, y, width, height);
        tip.show();
        tip.redraw();
    }
    void hidetip() override { tip.hide(); }

private:
    static void ticked(void* data) {
        auto* view = static_cast<FltkDebuggerView*>(data);
        if (view->window.shown() && view->events.timer) view->events.timer();
        Fl::repeat_timeout(0.5, ticked, data);
    }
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

    DebuggerViewEvents events;
    // Made before the window, so that it does not become one of its children.
    TipWindow tip;
    Fl_Double_Window window;
    Fl_Text_Buffer sourcebuffer;
    Fl_Text_Buffer outputbuffer;
    SourceDisplay* source = nullptr;
    Fl_Text_Display* output = nullptr;
    std::vector<std::pair<Fl_Widget*, std::string>> buttons;
};

// The ask dialog's window and what its buttons do. When it grows, the input, the result label
// and the result box widen, the result box grows downwards, and the buttons keep their distances
// to the dialog's right edge and to its top (Callstack, Variables) or bottom edge (OK, Cancel):
// each row of buttons sits in a group whose spare room takes the change.
class AskDialog {
public:
    AskDialog(AskDialogRequest& request, const AskDialogOk& ok)
        : request(request), ok(ok), window(620, 400, request.caption.c_str()) {
        auto* toprow = new Fl_Group(0, 0, 620, 36);
        label = new Fl_Box(10, 10, 360, 24, request.inputlabel.c_str());
        label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        if (request.listbuttons) {
            auto* callstack = new Fl_Button(400, 10, 100, 24, "Callstack");
            callstack->callback(listpressed, this);
            auto* variables = new Fl_Button(510, 10, 100, 24, "Variables");
            variables->callback(listpressed, this);
        }
        toprow->resizable(label);
        toprow->end();
        input = new Fl_Input(10, 40, 600, 26);
        input->value(request.expression.c_str());
        auto* resultlabel = new Fl_Box(10, 72, 600, 22, request.resultlabel.c_str());
        resultlabel->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        result = new ContinuedMeasuresBox<Fl_Text_Display>(10, 96, 600, 258);
        result->buffer(&resultbuffer);
        result->textfont(FL_COURIER);
        auto* bottomrow = new Fl_Group(0, 360, 620, 40);
        auto* spare = new Fl_Box(0, 360, 410, 40);
        auto* okbutton = new Fl_Return_Button(420, 364, 90, 26, "OK");
        okbutton->callback(okpressed, this);
        auto* cancel = new Fl_Button(520, 364, 90, 26, "Cancel");
        cancel->callback(cancelpressed, this);
        bottomrow->resizable(spare);
        bottomrow->end();
        window.callback(closed, this);
        window.resizable(result);
        window.size_range(620, 400);
        window.end();
        window.set_modal();
    }
    ~AskDialog() { result->buffer(nullptr); }

    bool run(const Fl_Window& main) {
        placedialogwindow(window, main, request.placement);
        // Not smaller than it opens, even from a smaller remembered rectangle.
        window.size(std::max(window.w(), 620), std::max(window.h(), 400));
        window.show();
        input->take_focus();
        while (window.shown()) Fl::wait();
        request.expression = input->value();
        return !cancelled;
    }

private:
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
        dialog->input->value(std::string(widget->label()) == "Callstack" ? "printcallstack"
                                                                         : "printvariables");
        dialog->pressok();
    }
    static void cancelpressed(Fl_Widget*, void* data) {
        auto* dialog = static_cast<AskDialog*>(data);
        dialog->cancelled = true;
        dialog->window.hide();
    }
    static void closed(Fl_Widget* widget, void* data) {
        keepclosedrectangle(*static_cast<Fl_Window*>(widget),
                            static_cast<AskDialog*>(data)->request.placement);
        cancelpressed(widget, data);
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
    return dialog.run(window);
}

// The breakpoint dialog's outcome while it runs: OK sets accepted; Cancel, Escape and the close
// box only hide it, the close box keeping its rectangle first.
struct BreakpointDialogRun {
    const DialogPlacement& placement;
    bool accepted = false;
};

void breakpointok(Fl_Widget* widget, void* run) {
    static_cast<BreakpointDialogRun*>(run)->accepted = true;
    widget->window()->hide();
}
void breakpointcancel(Fl_Widget* widget, void*) {
    widget->window()->hide();
}
void breakpointclosed(Fl_Widget* widget, void* run) {
    auto* dialog = static_cast<Fl_Window*>(widget);
    keepclosedrectangle(*dialog, static_cast<BreakpointDialogRun*>(run)->placement);
    dialog->hide();
}

bool FltkDebuggerView::breakpointdialog(BreakpointDialogRequest& request) {
    BreakpointDialogRun run{request.placement};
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
    auto* ok = new Fl_Return_Button(280, 262, 90, 26, "OK");
    ok->callback(breakpointok, &run);
    auto* cancel = new Fl_Button(380, 262, 90, 26, "Abbrechen");
    cancel->callback(breakpointcancel);
    dialog.callback(breakpointclosed, &run);
    dialog.end();
    dialog.set_modal();
    // The radio buttons enable their own fields only.
    const auto update = [&] {
        manual->value(request.manual ? 1 : 0);
        variable->value(request.manual ? 0 : 1);
        for (Fl_Widget* field : {static_cast<Fl_Widget*>(line), static_cast<Fl_Widget*>(condition)})
            request.manual ? field->activate() : field->deactivate();
        request.manual ? name->deactivate() : name->activate();
    };
    update();
    placedialogwindow(dialog, window, request.placement);
    dialog.show();
    while (dialog.shown()) {
        Fl::wait();
        if ((manual->value() != 0) != request.manual) {
            request.manual = manual->value() != 0;
            update();
        }
    }
    request.line = line->value();
    request.condition = condition->value();
    request.variable = name->value();
    request.remove = remove->value() != 0;
    return run.accepted;
}

}  // namespace

std::unique_ptr<DebuggerView> makefltkdebuggerview(bool useconsole, DebuggerViewEvents events) {
    if (starttoolkit() != ToolkitStart::started) return nullptr;
    return std::make_unique<FltkDebuggerView>(useconsole, std::move(events));
}

#else

std::unique_ptr<DebuggerView> makefltkdebuggerview(bool, DebuggerViewEvents) {
    return nullptr;
}

#endif

}  // namespace ostrel::platform
