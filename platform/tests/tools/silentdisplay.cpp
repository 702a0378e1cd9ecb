// silentdisplay: listens on 127.0.0.1 at the TCP port of an X display and never answers, as a
// stopped X server or a forwarded port to nowhere does, for the GUI tests. The kernel takes the
// connections into the listening queue; nothing reads them. Prints the display's number (so that
// DISPLAY=127.0.0.1:N reaches it) and keeps listening until its standard input ends.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

int main() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) return 1;
    // The displays from 6100 on: a real server of this machine has a low number.
    for (int display = 100; display < 1000; ++display) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(6000 + display));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            continue;
        }
        if (listen(listener, 16) != 0) return 1;
        std::printf("%d\n", display);
        std::fflush(stdout);
        char byte = 0;
        while (read(0, &byte, 1) > 0) {}
        return 0;
    }
    return 1;
}
