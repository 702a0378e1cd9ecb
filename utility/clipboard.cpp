// Clipboard text over the platform's clipboard store. Texts are in the
// program's code page; X11 programs exchange UTF-8, so the text is converted
// on the way to and from them.
#include "utility/clipboard.h"

#include <utility>

#include "platform/clipboardstore.h"
#include "utility/textconversions.h"
#include "utility/userfiles.h"

namespace vivuzaderez {

namespace {
std::string uptonul(const std::string& text) {
    return text.substr(0, text.find('\0'));
}

// The text of the latest OwnClipboard that lives, else null.
std::string*& ownclipboard() {
    static std::string* own = nullptr;
    return own;
}
}  // namespace

bool copytexttoclipboard(const std::string& text) {
    std::string cut = uptonul(text);
    if (std::string* own = ownclipboard()) {
        *own = cut;
        return true;
    }
    return ostrel::platform::clipboardsettext(cut, wstring2utf8(ansi2wstring(cut)),
                                              isclipboardfileusable());
}

std::string gettextfromclipboard() {
    if (const std::string* own = ownclipboard()) return *own;
    std::string text;
    bool isutf8 = false;
    if (!ostrel::platform::clipboardgettext(text, isutf8, isclipboardfileusable())) return {};
    return uptonul(isutf8 ? wstring2ansi(utf82wstring(text)) : text);
}

OwnClipboard::OwnClipboard() : previous(std::exchange(ownclipboard(), &text)) {}

OwnClipboard::~OwnClipboard() {
    ownclipboard() = previous;
}

}  // namespace vivuzaderez
