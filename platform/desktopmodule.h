// The desktop module: what needs the desktop's libraries (FLTK on X11, XTest, the ALSA
// sequencer, the picture codecs, FreeType and fontconfig) is built into ostreldesktop.so beside
// the program and reached through one table of entry points, so that a script that uses none of
// it never loads those libraries. A program that links the desktop code in (the tests, the demo)
// uses it as linked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/debuggerview.h"
#include "platform/desktopdialogs.h"
#include "platform/imagefiles.h"
#include "platform/midiout.h"
#include "platform/sendkeys.h"
#include "platform/windows.h"

namespace ostrel::platform {

// Each entry behaves as the function of the same purpose in the desktop code: the factories give
// null where there is no display or device; the codecs take png, jpeg, gif and tiff and answer
// false for any other format.
struct DesktopModule {
    std::unique_ptr<DesktopDialogs> (*makedialogs)();
    std::unique_ptr<WindowSystem> (*makewindows)();
    std::unique_ptr<KeySink> (*makekeysink)();
    std::unique_ptr<MidiOutBackend> (*makemidiout)();
    std::unique_ptr<DebuggerView> (*makedebuggerview)(bool useconsole, DebuggerViewEvents events);
    bool (*loadimage)(ImageFormat format, const std::string& path, PixelImage& image);
    bool (*saveimage)(ImageFormat format, int fd, const PixelImage& image);
    bool (*drawtextlines)(PixelImage& image, int64_t left, int64_t top, int64_t right,
                          int64_t bottom, const std::u32string& text, uint32_t color);
};

// The module's file name, looked for in the program's folder.
inline constexpr const char* desktopmodulefile = "ostreldesktop.so";

// The table, loaded on the first call; null when the module cannot be loaded (no such file, or
// a library it needs is missing), and every facility then behaves as without a display.
const DesktopModule* desktopmodule();

// What the module's entry gives for the arguments; without the module, an empty result (a null
// pointer, false), as a desktop without a display gives it.
template <class Result, class... Parameters, class... Arguments>
Result callindesktopmodule(Result (*DesktopModule::*entry)(Parameters...),
                           Arguments&&... arguments) {
    const DesktopModule* module = desktopmodule();
    return module != nullptr ? (module->*entry)(std::forward<Arguments>(arguments)...) : Result();
}

}  // namespace ostrel::platform

// The module's entry point, the one symbol it exports.
extern "C" __attribute__((visibility("default"))) const ostrel::platform::DesktopModule*
ostreldesktopmodule();
