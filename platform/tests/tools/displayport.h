// What the test tools that play an X display share: listening on 127.0.0.1 at the TCP port of a
// display's number, the first free one from 100 on (a real server of this machine has a low
// number), so that DISPLAY=127.0.0.1:N reaches the tool.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

// The listening socket, with the display's number in display; -1 where none could be had.
inline int listenasdisplay(int& display) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) return -1;
    for (display = 100; display < 1000; ++display) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(6000 + display));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            continue;
        }
        if (listen(listener, 16) != 0) break;
        return listener;
    }
    close(listener);
    return -1;
}
