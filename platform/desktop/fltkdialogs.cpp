// The dialogs as FLTK windows on X11. The toolkit starts with the first dialog; a display that
// cannot be opened makes every dialog behave as without one. Every dialog is a modal window of
// its own, owned by no other window.
#include "platform/desktopdialogs.h"

#if defined(OSTREL_HAVE_FLTK)
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <clocale>
#include <cstdlib>

#include "platform/desktop/fltkenterbutton.h"
#include "platform/desktop/fltkfilefilter.h"
#include "platform/desktop/fltkinputbox.h"
#include "platform/desktop/fltkplaintext.h"
#include "platform/desktop/fltktoolkit.h"
#endif

namespace ostrel::platform {

#if defined(OSTREL_HAVE_FLTK)

namespace {

struct BoxButton {
    const char* label;
    int32_t answer;
};

struct ButtonSet {
    std::vector<BoxButton> buttons;
    // What Escape and the close box answer; answer_none: they do nothing.
    int32_t escape;
};

ButtonSet buttonsofstyle(uint32_t style) {
    switch (style & 0xF) {
    case messagebox_okcancel:
        return {{{"OK", answer_ok}, {"Cancel", answer_cancel}}, answer_cancel};
    case messagebox_abortretryignore:
        return {{{"&Abort", answer_abort}, {"&Retry", answer_retry}, {"&Ignore", answer_ignore}},
                answer_none};
    case messagebox_yesnocancel:
        return {{{"&Yes", answer_yes}, {"&No", answer_no}, {"Cancel", answer_cancel}},
                answer_cancel};
    case messagebox_yesno: return {{{"&Yes", answer_yes}, {"&No", answer_no}}, answer_none};
    case messagebox_retrycancel:
        return {{{"&Retry", answer_retry}, {"Cancel", answer_cancel}}, answer_cancel};
    default: return {{{"OK", answer_ok}}, answer_ok};
    }
}

const char* iconofstyle(uint32_t style) {
    switch (style & 0xF0) {
    case messageicon_error: return "X";
    case messageicon_question: return "?";
    case messageicon_warning: return "!";
    case messageicon_information: return "i";
    default: return nullptr;
    }
}

// The answer of a running box and the window it ends.
struct BoxState {
    Fl_Window* window = nullptr;
    int32_t answer = answer_none;
    int32_t escape = answer_none;
};

struct ButtonData {
    BoxState* state;
    int32_t answer;
};

void buttonpressed(Fl_Widget*, void* data) {
    auto* pressed = static_cast<ButtonData*>(data);
    pressed->state->answer = pressed->answer;
    pressed->state->window->hide();
}

void closerequested(Fl_Widget*, void* data) {
    auto* state = static_cast<BoxState*>(data);
    if (state->escape == answer_none) return;
    state->answer = state->escape;
    state->window->hide();
}

constexpr int margin = 10;
constexpr int buttonwidth = 90;
constexpr int buttonheight = 25;
constexpr int iconsize = 50;
constexpr int widesttext = 500;
// What a title bar holds beside the title: the window's icon and its buttons.
constexpr int titlebarextras = 4 * buttonheight;

// Wide enough for the caption in a title bar, as far as the screen allows.
int titlewidth(const std::string& caption) {
    fl_font(FL_HELVETICA_BOLD, FL_NORMAL_SIZE);
    const int width = static_cast<int>(fl_width(caption.c_str())) + titlebarextras;
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    return std::min(width, Fl::w());
}

void runmodal(Fl_Window& window) {
    window.position((Fl::w() - window.w()) / 2, (Fl::h() - window.h()) / 2);
    window.set_modal();
    window.show();
    while (window.shown()) Fl::wait();
}

class FltkDialogs : public DesktopDialogs {
public:
    int32_t messagebox(const std::string& text, const std::string& caption,
                       uint32_t style) override {
        if (!starttoolkit()) return NoDisplayDialogs().messagebox(text, caption, style);
        const ButtonSet set = buttonsofstyle(style);
        const char* icon = iconofstyle(style);
        const int textleft = margin + (icon != nullptr ? iconsize + margin : 0);
        fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
        int textwidth = widesttext;
        int textheight = 0;
        fl_measure(text.c_str(), textwidth, textheight, 0);
        textwidth = std::max(textwidth, 1);
        const int buttonsize = static_cast<int>(set.buttons.size()) * (buttonwidth + margin);
        const int width =
            std::max({textleft + textwidth + margin, buttonsize + margin, titlewidth(caption)});
        const int top = std::max(textheight, icon != nullptr ? iconsize : 0) + 2 * margin;
        BoxState state;
        Fl_Double_Window window(width, top + buttonheight + margin, caption.c_str());
        state.window = &window;
        state.escape = set.escape;
        window.callback(closerequested, &state);
        if (icon != nullptr) {
            auto* iconbox = new Fl_Box(margin, margin, iconsize, iconsize, icon);
            iconbox->box(FL_THIN_UP_BOX);
            iconbox->labelfont(FL_TIMES_BOLD);
            iconbox->labelsize(34);
        }
        auto* message = new PlainTextBox(textleft, margin, textwidth, top - 2 * margin, text);
        message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
        std::vector<ButtonData> data(set.buttons.size());
        int x = width - buttonsize;
        for (size_t i = 0; i < set.buttons.size(); ++i) {
            Fl_Button* button = nullptr;
            if (i == 0)
                button = new DefaultButton(x, top, buttonwidth, buttonheight);
            else
                button = new EnterButton(x, top, buttonwidth, buttonheight);
            button->label(set.buttons[i].label);
            data[i] = {&state, set.buttons[i].answer};
            button->callback(buttonpressed, &data[i]);
            x += buttonwidth + margin;
        }
        window.end();
        runmodal(window);
        return state.answer;
    }

    bool inputbox(const std::string& title, const std::string& prompt, std::string& text) override {
        if (!starttoolkit()) return NoDisplayDialogs().inputbox(title, prompt, text);
        return runinputbox(title, prompt, text);
    }

    ChooserOutcome filechooser(const FileChooserRequest& request,
                               std::vector<std::string>& paths) override;
};

int choosertype(const FileChooserRequest& request) {
    if (request.flags & chooser_pickfolders) {
        return request.save ? Fl_Native_File_Chooser::BROWSE_SAVE_DIRECTORY
               : request.flags & chooser_allowmultiselect
                   ? Fl_Native_File_Chooser::BROWSE_MULTI_DIRECTORY
                   : Fl_Native_File_Chooser::BROWSE_DIRECTORY;
    }
    if (request.save) return Fl_Native_File_Chooser::BROWSE_SAVE_FILE;
    return request.flags & chooser_allowmultiselect ? Fl_Native_File_Chooser::BROWSE_MULTI_FILE
                                                    : Fl_Native_File_Chooser::BROWSE_FILE;
}

// A saved name without extension gets the default one.
std::string withdefaultextension(std::string path, const FileChooserRequest& request) {
    if (!request.save || request.defaultext.empty()) return path;
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        path += "." + request.defaultext;
    }
    return path;
}

ChooserOutcome FltkDialogs::filechooser(const FileChooserRequest& request,
                                        std::vector<std::string>& paths) {
    paths.clear();
    if (!starttoolkit()) return ChooserOutcome::cannotstart;
    Fl_Native_File_Chooser chooser(choosertype(request));
    if (!request.caption.empty()) chooser.title(request.caption.c_str());
    const std::string filter = fltkfilter(request.types);
    if (!filter.empty()) chooser.filter(filter.c_str());
    if (!request.folder.empty()) chooser.directory(request.folder.c_str());
    if (!request.proposedname.empty()) chooser.preset_file(request.proposedname.c_str());
    if (request.flags & chooser_overwriteprompt)
        chooser.options(Fl_Native_File_Chooser::SAVEAS_CONFIRM);
    const int shown = chooser.show();
    std::setlocale(LC_NUMERIC, "C");
    // Cancel and a failing dialog both end without a choice.
    if (shown != 0) return ChooserOutcome::cancelled;
    for (int i = 0; i < chooser.count(); ++i) {
        if (chooser.filename(i) != nullptr && *chooser.filename(i) != '\0') {
            paths.push_back(withdefaultextension(chooser.filename(i), request));
        }
    }
    return paths.empty() ? ChooserOutcome::cancelled : ChooserOutcome::chosen;
}

}  // namespace

std::unique_ptr<DesktopDialogs> makefltkdialogs() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return nullptr;
    return std::make_unique<FltkDialogs>();
}

#else

std::unique_ptr<DesktopDialogs> makefltkdialogs() {
    return nullptr;
}

#endif

}  // namespace ostrel::platform
