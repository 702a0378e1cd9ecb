// The default answers of the extension interface: no live variables, no constants, no tests.
#include "engine/interpreter/extensioninterface.h"

namespace ostrel {

OstrelUserExtension::~OstrelUserExtension() = default;

bool OstrelUserExtension::module_init() {
    return true;
}

void OstrelUserExtension::module_exit() {}

bool OstrelUserExtension::existslivevariable(const std::string& /*variablename*/) {
    return false;
}

OstrelDataHandlerPtr OstrelUserExtension::livevariable_create(const std::string& /*variablename*/) {
    return {};
}

bool OstrelUserExtension::existsconstant(const std::string& constantname) {
    OstrelObjectPtr value;
    return getconstantvalue(constantname, value);
}

bool OstrelUserExtension::getconstantvalue(const std::string& /*constantname*/,
                                           OstrelObjectPtr& value) {
    value.reset();
    return false;
}

std::string OstrelUserExtension::getsummary() {
    return "UserExtension " + name + "\n";
}

bool OstrelUserExtension::unittests(std::string& /*report*/) {
    return true;
}

}  // namespace ostrel
