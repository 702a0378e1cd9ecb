// The dialogs as FLTK windows on X11.
#include "platform/desktopdialogs.h"

namespace ostrel::platform {

#if !defined(OSTREL_HAVE_FLTK)

std::unique_ptr<DesktopDialogs> makefltkdialogs() {
    return nullptr;
}

#endif

}  // namespace ostrel::platform
