// VyCommandlineScript: the context of a program whose scripts may do everything its user may:
// read, write and include every file and start every command. The console program runs its
// scripts in it.
#pragma once

#include <string>

#include "engine/interpreter/contextbase.h"

namespace ostrel {

class VyCommandlineScript : public OstrelContextBase {
public:
    ~VyCommandlineScript() override;
    bool checkfileaccess(const std::string& path, char mode) override;
    bool checkexecutecommand(const std::string& command, std::string& error) override;
    bool loadlibrarymodule(const std::string& path, std::string& error) override;
};

}  // namespace ostrel
