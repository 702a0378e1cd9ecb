// silentdisplay: listens on 127.0.0.1 at the TCP port of an X display and never answers, as a
// stopped X server or a forwarded port to nowhere does, for the GUI tests. The kernel takes the
// connections into the listening queue; nothing reads them. Prints the display's number (so that
// DISPLAY=127.0.0.1:N reaches it) and keeps listening until its standard input ends.
#include <unistd.h>

#include <cstdio>

#include "displayport.h"

int main() {
    int display = 0;
    if (listenasdisplay(display) < 0) return 1;
    std::printf("%d\n", display);
    std::fflush(stdout);
    char byte = 0;
    while (read(0, &byte, 1) > 0) {}
    return 0;
}
