// The context that allows every file access and every command.
#include "engine/commandlinescript.h"

#include "engine/extensions/modulelibrary.h"

namespace ostrel {

VyCommandlineScript::~VyCommandlineScript() = default;

bool VyCommandlineScript::checkfileaccess(const std::string& /*path*/, char /*mode*/) {
    return true;
}

bool VyCommandlineScript::checkexecutecommand(const std::string& /*command*/, std::string& error) {
    error.clear();
    return true;
}

bool VyCommandlineScript::loadlibrarymodule(const std::string& path, std::string& error) {
    return ostrel::loadlibrarymodule(error, *this, path);
}

}  // namespace ostrel
