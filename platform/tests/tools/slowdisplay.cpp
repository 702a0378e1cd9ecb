// slowdisplay SOCKET DELAY COUNT: a display whose server answers late, as over a far or busy
// link, for the GUI tests. Listens on 127.0.0.1 at the TCP port of an X display and passes each
// connection on to the X server listening at the Unix socket SOCKET (a name that starts with @
// is an abstract one); of what the server sends on a connection, the first COUNT pieces reach
// the client DELAY milliseconds after they came, the rest as they come (never before one sent
// earlier). What the client sends goes on at once. Prints the display's number (so that
// DISPLAY=127.0.0.1:N reaches it) and passes on until its standard input ends.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "displayport.h"

namespace {

using clock = std::chrono::steady_clock;

struct Settings {
    std::string socket;
    std::chrono::milliseconds delay{0};
    long count = 0;
};

bool writeall(int descriptor, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t written = write(descriptor, bytes, size);
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

int connectserver(const std::string& name) {
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    if (server < 0) return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, name.data(), name.size());
    if (name.starts_with('@')) address.sun_path[0] = '\0';
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    if (connect(server, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        close(server);
        return -1;
    }
    return server;
}

// The server's pieces on their way to the client, each with the time it is due.
struct Pieces {
    std::mutex mutex;
    std::condition_variable added;
    std::deque<std::pair<clock::time_point, std::string>> due;
    bool ended = false;
};

void passon(int client, const Settings& settings) {
    const int server = connectserver(settings.socket);
    if (server < 0) {
        close(client);
        return;
    }
    auto pieces = std::make_shared<Pieces>();
    std::thread upward([client, server] {
        char bytes[65536];
        for (ssize_t got; (got = read(client, bytes, sizeof bytes)) > 0;) {
            if (!writeall(server, bytes, static_cast<size_t>(got))) break;
        }
        shutdown(server, SHUT_WR);
    });
    std::thread delivery([client, pieces] {
        std::unique_lock lock(pieces->mutex);
        for (;;) {
            pieces->added.wait(lock, [&] { return pieces->ended || !pieces->due.empty(); });
            if (pieces->due.empty()) break;
            auto [when, bytes] = std::move(pieces->due.front());
            pieces->due.pop_front();
            lock.unlock();
            std::this_thread::sleep_until(when);
            const bool sent = writeall(client, bytes.data(), bytes.size());
            lock.lock();
            if (!sent) break;
        }
        shutdown(client, SHUT_RDWR);
    });
    char bytes[65536];
    clock::time_point last = clock::now();
    for (long piece = 0;; ++piece) {
        const ssize_t got = read(server, bytes, sizeof bytes);
        if (got <= 0) break;
        const clock::time_point now = clock::now();
        last = std::max(last, piece < settings.count ? now + settings.delay : now);
        const std::lock_guard lock(pieces->mutex);
        pieces->due.emplace_back(last, std::string(bytes, static_cast<size_t>(got)));
        pieces->added.notify_one();
    }
    {
        const std::lock_guard lock(pieces->mutex);
        pieces->ended = true;
        pieces->added.notify_one();
    }
    delivery.join();
    upward.join();
    close(server);
    close(client);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const Settings settings{argv[1], std::chrono::milliseconds(std::atol(argv[2])),
                            std::atol(argv[3])};
    int display = 0;
    const int listener = listenasdisplay(display);
    if (listener < 0) return 1;
    std::printf("%d\n", display);
    std::fflush(stdout);
    std::thread([listener, &settings] {
        for (;;) {
            const int client = accept(listener, nullptr, nullptr);
            if (client >= 0) std::thread(passon, client, std::cref(settings)).detach();
        }
    }).detach();
    char byte = 0;
    while (read(0, &byte, 1) > 0) {}
    // The connections' threads may still pass on: none is waited for.
    std::_Exit(0);
}
