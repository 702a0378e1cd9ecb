// The caught-exception value: what a script's catch variable holds. A
// read-only structure over a copy of the caught script error, with seven
// members (filename, what, linenr, columnnr, pos, info, isfatalerror) that
// are made anew from the error on every read, so writing to a member a
// script got changes nothing. Its text is the error's full text; assignment
// shares it, duplicate and the cast to structure make independent copies.
#pragma once

#include <string>
#include <vector>

#include "engine/values/scripterror.h"
#include "engine/values/structurehandler.h"

namespace ostrel {

class OstrelExceptionStructure final : public OstrelObjectStructureHandlerAbstractBase {
public:
    explicit OstrelExceptionStructure(const OstrelErrorException& caught) : exception(caught) {}
    ~OstrelExceptionStructure() override;

    const OstrelErrorException& getexception() const { return exception; }

    bool copyreference() const override { return true; }
    OstrelObjectPtr duplicate() override;
    // Reading only: the interpreter may access members for reads.
    bool accessstructuremember(const std::string& name, OstrelObjectPtr& result,
                               std::string& error) override;
    // linenr and columnnr are empty for 0, pos is empty unless both are set.
    bool getstructuremember(const std::string& name, OstrelObjectPtr& result,
                            std::string& error) override;
    // In the fixed order above, not sorted.
    bool getstructurefields(std::vector<std::string>& names, std::string& error) override;
    bool removestructuremember(const std::string& name, std::string& error) override;
    std::string debuginfo() override;
    std::string tostring() override;

private:
    OstrelErrorException exception;
};

}  // namespace ostrel
