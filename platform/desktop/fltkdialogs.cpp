// The dialogs as FLTK windows on X11. The toolkit starts with the first dialog; a display that
// cannot be opened, or one without fonts to draw with (also one whose fonts go away while a dialog
// measures or draws its texts), makes every dialog behave as without one. Every dialog is a modal
// window of its own, owned by no other window.
#include "platform/desktopdialogs.h"

#if defined(OSTREL_HAVE_FLTK)
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xproto.h>
#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/desktop/dialoglayout.h"
#include "platform/desktop/fltkenterbutton.h"
#include "platform/desktop/fltkfilefilter.h"
#include "platform/desktop/fltkinputbox.h"
#include "platform/desktop/fltkplaintext.h"
#include "platform/desktop/fltktoolkit.h"
#include "platform/gate.h"
#endif

#if defined(OSTREL_HAVE_FLTK)
// Xlib's hook for turning what the server sent into an event, from its internal header.
extern "C" Bool (*XESetWireToEvent(Display* display, int event,
                                   Bool (*convert)(Display*, XEvent*, xEvent*)))(Display*, XEvent*,
                                                                                 xEvent*);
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

// Wide enough for the caption in a title bar (beside the window's icon and its buttons).
int titlewidth(const std::string& caption) {
    fl_font(FL_HELVETICA_BOLD, FL_NORMAL_SIZE);
    const double captionwidth = measuredwidth(caption, [](std::string_view piece) {
        return fl_width(piece.data(), static_cast<int>(piece.size()));
    });
    const int width =
        static_cast<int>(std::min(captionwidth, double{INT_MAX / 2})) + 4 * dialogbuttonheight;
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    return width;
}

std::vector<const char*> labels(const ButtonSet& set) {
    std::vector<const char*> labels;
    for (const BoxButton& button : set.buttons) labels.push_back(button.label);
    return labels;
}

// A box without an answer for closing shows no close button: the window manager is asked for
// a window that can only be moved, with a border and a title bar.
void withoutclosebutton(Fl_Window& window) {
    constexpr long functions = 1L << 0, decorations = 1L << 1;
    constexpr long move = 1L << 2;
    constexpr long border = 1L << 1, title = 1L << 3;
    const long hints[5] = {functions | decorations, move, border | title, 0, 0};
    const Atom motifhints = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(fl_display, fl_xid(&window), motifhints, motifhints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
}

// GTK, which FLTK's file chooser may use, and the libraries it draws with (Pango among them,
// which warns of every font file it cannot open) write their warnings, as those about the list of
// recently used files GTK cannot store, to standard error, which belongs to the script: they are
// dropped. They are loaded by FLTK while it runs, and all log through GLib, whose log writer is
// set here; only what ends the process still reaches standard error.
void quietgtk() {
    using Writer = int (*)(int, const void*, size_t, void*);
    using SetWriter = void (*)(Writer, void*, void (*)(void*));
    static const bool done = [] {
        void* glib = gate::loadmodule("libglib-2.0.so.0", RTLD_LAZY | RTLD_GLOBAL);
        if (glib == nullptr) return false;
        auto setwriter = reinterpret_cast<SetWriter>(dlsym(glib, "g_log_set_writer_func"));
        static const auto standard = reinterpret_cast<Writer>(dlsym(glib, "g_log_writer_default"));
        if (setwriter == nullptr || standard == nullptr) return false;
        setwriter(
            [](int level, const void* fields, size_t count, void* data) {
                constexpr int fatal = 1 << 1, error = 1 << 2, handled = 1;
                return (level & (fatal | error)) != 0 ? standard(level, fields, count, data)
                                                      : handled;
            },
            nullptr, nullptr);
        return true;
    }();
    (void)done;
}

// The file chooser that FLTK shows with GTK is no FLTK window: it is ended through GTK, which
// FLTK has loaded then, with the answer of its close box.
bool closegtkdialogs() {
    struct List {
        void* data;
        List* next;
        List* previous;
    };
    constexpr int responsedeleteevent = -4;
    for (const char* name : {"libgtk-x11-2.0.so.0", "libgtk-3.so.0"}) {
        void* gtk = gate::loadmodule(name, RTLD_LAZY | RTLD_NOLOAD);
        if (gtk == nullptr) continue;
        const auto toplevels =
            reinterpret_cast<List* (*)()>(dlsym(gtk, "gtk_window_list_toplevels"));
        const auto dialogtype = reinterpret_cast<size_t (*)()>(dlsym(gtk, "gtk_dialog_get_type"));
        const auto isa =
            reinterpret_cast<int (*)(void*, size_t)>(dlsym(gtk, "g_type_check_instance_is_a"));
        const auto visible = reinterpret_cast<int (*)(void*)>(dlsym(gtk, "gtk_widget_get_visible"));
        const auto respond =
            reinterpret_cast<void (*)(void*, int)>(dlsym(gtk, "gtk_dialog_response"));
        const auto freelist = reinterpret_cast<void (*)(List*)>(dlsym(gtk, "g_list_free"));
        bool closed = false;
        if (toplevels != nullptr && dialogtype != nullptr && isa != nullptr && visible != nullptr &&
            respond != nullptr && freelist != nullptr) {
            List* windows = toplevels();
            for (List* entry = windows; entry != nullptr; entry = entry->next) {
                if (isa(entry->data, dialogtype()) != 0 && visible(entry->data) != 0) {
                    respond(entry->data, responsedeleteevent);
                    closed = true;
                }
            }
            freelist(windows);
        }
        dlclose(gtk);
        if (closed) return true;
    }
    return false;
}

// While GTK's file chooser is up, FLTK runs GTK's loop and reads its own events only after one
// of GTK's, dropping every one but those that draw: a close of another window is lost, and
// nothing it would set off could end the chooser. So, for the chooser's time, the closes that
// reach FLTK's connection are kept aside as Xlib reads them, and a timer of GLib's, which also
// wakes GTK's loop a few times a second, hands them to the program's own event handlers, as
// beside a modal FLTK window; the toolkit ignores them.
class ChooserCloses {
public:
    ChooserCloses() : protocols(XInternAtom(fl_display, "WM_PROTOCOLS", False)) {
        void* glib = gate::loadmodule("libglib-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
        if (glib == nullptr) return;
        const auto addtimeout = reinterpret_cast<unsigned (*)(unsigned, int (*)(void*), void*)>(
            dlsym(glib, "g_timeout_add"));
        removesource = reinterpret_cast<int (*)(unsigned)>(dlsym(glib, "g_source_remove"));
        if (addtimeout != nullptr && removesource != nullptr) {
            source = addtimeout(wakeinterval, handlekept, this);
            active() = this;
            previous = XESetWireToEvent(fl_display, ClientMessage, kept);
        }
        dlclose(glib);
    }
    ~ChooserCloses() {
        if (source == 0) return;
        XESetWireToEvent(fl_display, ClientMessage, previous);
        active() = nullptr;
        removesource(source);
    }
    ChooserCloses(const ChooserCloses&) = delete;
    ChooserCloses& operator=(const ChooserCloses&) = delete;

private:
    using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);
    static constexpr unsigned wakeinterval = 50;

    // Xlib's hook takes no data of its own: the one chooser up is found here.
    static ChooserCloses*& active() {
        static ChooserCloses* chooser = nullptr;
        return chooser;
    }
    // A close is taken out of the queue, where the chooser's loop would drop it.
    static Bool kept(Display* display, XEvent* event, xEvent* wire) {
        ChooserCloses* self = active();
        if (self->previous(display, event, wire) == False) return False;
        if (event->xclient.message_type != self->protocols ||
            fl_find(event->xclient.window) == nullptr) {
            return True;
        }
        self->closes.push_back(*event);
        return False;
    }
    // Only the handlers see the closes (and what else is queued): the toolkit takes no event.
    static int handlekept(void* data) {
        auto* self = static_cast<ChooserCloses*>(data);
        if (self->closes.empty()) return 1;
        for (auto close = self->closes.rbegin(); close != self->closes.rend(); ++close) {
            XPutBackEvent(fl_display, &*close);
        }
        self->closes.clear();
        const Fl_Event_Dispatch dispatch = Fl::event_dispatch();
        Fl::event_dispatch([](int, Fl_Window*) { return 0; });
        Fl::check();
        Fl::event_dispatch(dispatch);
        return 1;
    }

    const Atom protocols;
    int (*removesource)(unsigned) = nullptr;
    unsigned source = 0;
    WireToEvent previous = nullptr;
    std::vector<XEvent> closes;
};

class FltkDialogs : public DesktopDialogs {
public:
    int32_t messagebox(const std::string& text, const std::string& caption,
                       uint32_t style) override {
        int32_t answer = answer_none;
        if (shown([&] { answer = showmessagebox(text, caption, style); })) return answer;
        return NoDisplayDialogs().messagebox(text, caption, style);
    }

    bool inputbox(const std::string& title, const std::string& prompt, std::string& text) override {
        bool accepted = false;
        if (shown([&] { accepted = runinputbox(title, prompt, text); })) return accepted;
        return NoDisplayDialogs().inputbox(title, prompt, text);
    }

    ChooserOutcome filechooser(const FileChooserRequest& request,
                               std::vector<std::string>& paths) override {
        ChooserOutcome outcome = ChooserOutcome::cannotstart;
        if (shown([&] { outcome = showfilechooser(request, paths); })) return outcome;
        return NoDisplayDialogs().filechooser(request, paths);
    }

    // Every dialog here is a modal FLTK window of its own, except GTK's file chooser.
    bool closeshown() override {
        if (dialogsup == 0) return false;
        if (Fl_Window* modal = Fl::modal()) {
            modal->do_callback();
            if (modal->shown()) modal->hide();
            return true;
        }
        return closegtkdialogs();
    }

private:
    static int32_t showmessagebox(const std::string& text, const std::string& caption,
                                  uint32_t style) {
        const ButtonSet set = buttonsofstyle(style);
        const char* icon = iconofstyle(style);
        const Area work = screenworkarea();
        const int wrapwidth = messagetextwidth(icon != nullptr, work.w);
        MessageBoxParts parts;
        const PlainTextArea::Extent extent = PlainTextArea::extentfor(text, wrapwidth);
        parts.textheight = extent.height;
        parts.textwidth = extent.width;
        parts.icon = icon != nullptr;
        parts.buttons = static_cast<int>(set.buttons.size());
        parts.narrowestbutton = narrowestbutton(labels(set));
        parts.titlewidth = titlewidth(caption);
        const MessageBoxLayout layout = layoutmessagebox(parts, work);
        BoxState state;
        Fl_Double_Window window(layout.width, layout.height, caption.c_str());
        state.window = &window;
        state.escape = set.escape;
        window.callback(closerequested, &state);
        if (icon != nullptr) {
            auto* iconbox =
                new Fl_Box(dialogmargin, dialogmargin, dialogiconsize, dialogiconsize, icon);
            iconbox->box(FL_THIN_UP_BOX);
            iconbox->labelfont(FL_TIMES_BOLD);
            iconbox->labelsize(34);
        }
        new PlainTextArea(layout.text.x, layout.text.y, layout.text.w, layout.text.h, text);
        std::vector<ButtonData> data(set.buttons.size());
        for (size_t i = 0; i < set.buttons.size(); ++i) {
            const Area& place = layout.buttons[i];
            auto* button =
                new DialogButton(place.x, place.y, place.w, place.h, set.buttons[i].label, i == 0);
            data[i] = {&state, set.buttons[i].answer};
            button->callback(buttonpressed, &data[i]);
        }
        window.end();
        const Area place = centred(window.w(), window.h(), work);
        window.position(place.x, place.y);
        window.set_modal();
        window.show();
        if (set.escape == answer_none) withoutclosebutton(window);
        while (window.shown()) Fl::wait();
        return state.answer;
    }

    static ChooserOutcome showfilechooser(const FileChooserRequest& request,
                                          std::vector<std::string>& paths);

    // Whether the dialog ran in the toolkit: false where the toolkit cannot start or lost its
    // fonts meanwhile, after which the dialog answers as without a display.
    bool shown(const std::function<void()>& dialog) {
        if (!started()) return false;
        struct Up {
            explicit Up(int& count) : count(count) { ++count; }
            ~Up() { --count; }
            Up(const Up&) = delete;
            Up& operator=(const Up&) = delete;
            int& count;
        };
        if (Up up(dialogsup); withfonts(dialog)) return true;
        started();
        return false;
    }

    // Whether the toolkit runs; the first time it cannot (start), one line says why the dialogs
    // answer as without a display.
    bool started() {
        const ToolkitStart start = starttoolkit();
        if (start == ToolkitStart::started) return true;
        if (!toldwhy) {
            std::fputs(start == ToolkitStart::nofonts
                           ? "ostrel: no fonts for the dialog windows, answering without them\n"
                           : "ostrel: no display for the dialog windows, answering without them\n",
                       stderr);
            std::fflush(stderr);
            toldwhy = true;
        }
        return false;
    }

    bool toldwhy = false;
    // The dialogs in progress, one inside another where the toolkit's events show one.
    int dialogsup = 0;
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

ChooserOutcome FltkDialogs::showfilechooser(const FileChooserRequest& request,
                                            std::vector<std::string>& paths) {
    paths.clear();
    quietgtk();
    Fl_Native_File_Chooser chooser(choosertype(request));
    if (!request.caption.empty()) chooser.title(request.caption.c_str());
    const FltkFilter filter = fltkfilter(request.types);
    // The chooser adds this entry for every file after the filter's; it keeps the label.
    static std::string everyfile;
    everyfile = filter.everyfile;
    Fl_File_Chooser::all_files_label = everyfile.c_str();
    if (!filter.filter.empty()) chooser.filter(filter.filter.c_str());
    if (!request.folder.empty()) chooser.directory(request.folder.c_str());
    if (!request.proposedname.empty()) chooser.preset_file(request.proposedname.c_str());
    if (request.flags & chooser_overwriteprompt)
        chooser.options(Fl_Native_File_Chooser::SAVEAS_CONFIRM);
    const ChooserCloses closes;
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
