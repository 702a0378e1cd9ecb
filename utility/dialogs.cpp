// The dialogs over the platform's dialog back end, which takes UTF-8: a script's text that is
// UTF-8 already is shown as it is, any other as Windows-1252 (the chooser's texts too, but for a
// folder that exists as the script names it), and what the user typed comes back as UTF-8, as
// the chooser's paths do; the file chooser's request is made from the script's option words,
// filter and initial path.
#include "utility/dialogs.h"

#include <set>

#include "platform/desktopdialogs.h"
#include "platform/textencoding.h"
#include "utility/paths.h"
#include "utility/splitjoin.h"

namespace vivuzaderez {

namespace platform = ostrel::platform;

namespace {

struct OptionWord {
    const char* word;
    uint32_t flag;
};

constexpr OptionWord optionwords[] = {
    {"pickfolders", platform::chooser_pickfolders},
    {"overwriteprompt", platform::chooser_overwriteprompt},
    {"pathmustexist", platform::chooser_pathmustexist},
    {"filemustexist", platform::chooser_filemustexist},
};

// Name and pattern pairs; an odd last field has no pattern and is dropped.
std::vector<platform::FileType> filetypes(const std::string& filter) {
    std::vector<std::string> fields;
    split(filter, "|", fields);
    std::vector<platform::FileType> types;
    for (size_t i = 0; i + 1 < fields.size(); i += 2) types.push_back({fields[i], fields[i + 1]});
    return types;
}

// The folder the chooser opens in is the one the script's text names on disk, as the file
// functions take it, where that exists; else the text is read as the dialogs' texts are, as the
// chooser's own paths come back (so a path it gave opens where it led).
std::string chooserfolder(const std::string& folder) {
    return folderexists(folder) ? folder : platform::desktoptext(folder);
}

platform::FileChooserRequest chooserrequest(const FileChooserAsk& ask) {
    std::set<std::string> words;
    splitwordset(words, ask.options, "");
    platform::FileChooserRequest request;
    request.save = words.contains("save");
    if (!request.save && words.contains("multi"))
        request.flags |= platform::chooser_allowmultiselect;
    for (const OptionWord& option : optionwords) {
        if (words.contains(option.word)) request.flags |= option.flag;
    }
    request.caption = platform::desktoptext(ask.caption);
    request.defaultext = platform::desktoptext(ask.defaultext);
    const bool pickfolders = (request.flags & platform::chooser_pickfolders) != 0;
    const std::string filter =
        ask.filter.empty() && !pickfolders ? "All files (*.*)|*.*||" : ask.filter;
    request.types = filetypes(platform::desktoptext(filter));
    if (!ask.initpath.empty()) {
        if (folderexists(ask.initpath)) {
            request.folder = ask.initpath;
        } else {
            request.proposedname = platform::desktoptext(extractfilename(ask.initpath));
            request.folder = chooserfolder(extractfolder(ask.initpath));
        }
    }
    return request;
}

}  // namespace

int32_t showmessagebox(const std::string& text, const std::string& caption, uint32_t style) {
    return platform::desktopdialogs().messagebox(platform::desktoptext(text),
                                                 platform::desktoptext(caption), style);
}

bool inputbox(const std::string& title, const std::string& prompt, std::string& text) {
    std::string edited = platform::desktoptext(text);
    const bool ok = platform::desktopdialogs().inputbox(platform::desktoptext(title),
                                                        platform::desktoptext(prompt), edited);
    text = ok ? edited : std::string();
    return ok;
}

FileChooserOutcome showfilechooser(const FileChooserAsk& ask, bool& several,
                                   std::vector<std::string>& paths) {
    const platform::FileChooserRequest request = chooserrequest(ask);
    several = (request.flags & platform::chooser_allowmultiselect) != 0;
    switch (platform::desktopdialogs().filechooser(request, paths)) {
    case platform::ChooserOutcome::chosen: return FileChooserOutcome::chosen;
    case platform::ChooserOutcome::cancelled: paths.clear(); return FileChooserOutcome::cancelled;
    case platform::ChooserOutcome::cannotstart: break;
    }
    paths.clear();
    return FileChooserOutcome::cannotstart;
}

}  // namespace vivuzaderez
