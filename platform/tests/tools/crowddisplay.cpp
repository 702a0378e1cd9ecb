// crowddisplay: fills the X server DISPLAY names with clients up to the last it has room for,
// for the GUI tests: connects until the server refuses a connection, then closes one, so that
// the server has room for exactly one more client. Prints how many it holds and holds them until
// its standard input ends.
#include <xcb/xcb.h>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// A server takes a few thousand clients at most; one that takes more is not to be filled.
constexpr size_t mostclients = 4096;

}  // namespace

int main() {
    std::vector<Connection> held;
    for (;;) {
        Connection connection(xcb_connect(nullptr, nullptr));
        if (xcb_connection_has_error(connection.get()) != 0) break;
        if (held.size() == mostclients) return 1;
        held.push_back(std::move(connection));
    }
    if (held.empty()) return 1;
    held.pop_back();
    std::printf("%zu\n", held.size());
    std::fflush(stdout);
    while (std::getchar() != EOF) {}
    return 0;
}
