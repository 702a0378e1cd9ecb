// SelfTestFolder: the private temporary folder the self-tests run in. While it lives, it is the
// program's temporary folder (the override of gettemppath), so that what the tests write never
// meets other programs' files; when it goes, it is removed with everything in it and the
// earlier override comes back.
#pragma once

#include <string>

namespace ostrelunittests {

class SelfTestFolder {
public:
    SelfTestFolder() = default;
    SelfTestFolder(const SelfTestFolder&) = delete;
    SelfTestFolder& operator=(const SelfTestFolder&) = delete;
    ~SelfTestFolder();

    // Makes a fresh folder, readable only by the user, under the system's temporary folder and
    // sets it as the override; false with the reason when it cannot be made.
    bool create(std::string& error);
    // The folder, with a trailing separator; empty before create succeeded.
    const std::string& path() const { return folder; }

private:
    std::string folder;
    std::string previousoverride;
};

}  // namespace ostrelunittests
