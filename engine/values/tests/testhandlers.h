// Small handlers for the value-layer tests: a live integer (like a window
// attribute), a record that is shared on assignment (like an open file or a
// caught error), a live text (like a module's map value) and a bare handler
// that keeps every default.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "engine/values/simplevalues.h"
#include "engine/values/structurehandler.h"

namespace ostrel::testing {

class LiveLong final : public OstrelObjectLongHandlerAbstractBase {
public:
    explicit LiveLong(int64_t initial = 0) : stored(initial) {}
    OstrelObjectPtr duplicate() override { return makeobjectfromrawhandler(new LiveLong(stored)); }
    bool getlong(int64_t& value, std::string& error) override {
        error.clear();
        value = stored;
        return true;
    }
    bool setlong(int64_t value, std::string& error) override {
        error.clear();
        stored = value;
        ++setcalls;
        return true;
    }
    int64_t stored;
    int setcalls = 0;
};

// A read-only record with one member "a" holding 1. Shared on assignment;
// its r-value copy is refused when `refusecopy` is set, as an open file's is.
class SharedRecord final : public OstrelObjectStructureHandlerAbstractBase {
public:
    explicit SharedRecord(bool refuse = false) : refusecopy(refuse) {}
    bool copyreference() const override { return true; }
    OstrelObjectPtr duplicate() override {
        return makeobjectfromrawhandler(new SharedRecord(refusecopy));
    }
    bool castrvalue(OstrelObjectPtr& result, std::string& error) override {
        if (!refusecopy) return OstrelObjectStructureHandlerAbstractBase::castrvalue(result, error);
        result.reset();
        error = "casting open file is not allowed";
        return false;
    }
    bool accessstructuremember(const std::string& name, OstrelObjectPtr& result,
                               std::string& error) override {
        return getstructuremember(name, result, error);
    }
    bool getstructuremember(const std::string& name, OstrelObjectPtr& result,
                            std::string& error) override {
        if (name != "a") {
            error = "no member " + name;
            return false;
        }
        result = makelongobject(1);
        error.clear();
        return true;
    }
    bool getstructurefields(std::vector<std::string>& names, std::string& error) override {
        names = {"a"};
        error.clear();
        return true;
    }
    bool removestructuremember(const std::string&, std::string& error) override {
        error = "not allowed to remove structure members";
        return false;
    }
    bool refusecopy;
};

// A text kept elsewhere (as a module keeps a map's values), read afresh each time; once `gone`
// is set its read fails, as that of a key removed from the map does.
class LiveText final : public OstrelObjectStringHandlerAbstractBase {
public:
    explicit LiveText(std::string initial) : text(std::move(initial)) {}
    bool islive() const override { return true; }
    OstrelObjectPtr duplicate() override { return makeobjectfromrawhandler(new LiveText(text)); }
    bool getstring(std::string& value, std::string& error) override {
        value = gone ? std::string() : text;
        error = gone ? "text is gone" : "";
        return !gone;
    }
    bool setstring(const std::string& value, std::string& error) override {
        text = value;
        gone = false;
        error.clear();
        return true;
    }
    std::string text;
    bool gone = false;
};

// Implements only what is pure: every other operation answers its default.
class BareHandler final : public OstrelDataHandler {
public:
    OstrelObjectPtr duplicate() override { return makenullobject(); }
    bool castrvalue(OstrelObjectPtr& result, std::string& error) override {
        result.reset();
        error.clear();
        return true;
    }
};

inline std::string textof(const OstrelObjectPtr& value) {
    return value ? value->tostring() : "<empty>";
}

}  // namespace ostrel::testing
