// The table-driven function lookup of extensions.
#include "engine/extensions/userextension.h"

#include <cstring>

#include "engine/interpreter/functionprototype.h"
#include "engine/values/scripterror.h"

namespace ostrel {

namespace {

// A fast filter only: "Box(" is found inside "win32::MessageBox(options)", and the exact name
// comparison afterwards rejects it.
bool mentionscall(const char* entry, const std::string& functionname) {
    const char* hit = std::strstr(entry, functionname.c_str());
    while (hit != nullptr) {
        if (hit[functionname.size()] == '(') return true;
        // The search resumes one character on, so an early hit cannot hide a later call: for the
        // name "w", "win32::ShowWindow(window)" fails at the first two hits and matches at the one
        // before "(".
        hit = std::strstr(hit + 1, functionname.c_str());
    }
    return false;
}

}  // namespace

const UserFunction* findextensionfunction(const char* const* table, ExtensionFunctionCache& cache,
                                          const std::string& functionname, int32_t argumentcount) {
    // The slots of recent start as empty strings, so an empty name would otherwise match one of
    // them.
    if (table == nullptr || functionname.empty()) return nullptr;
    for (const std::string& name : cache.recent) {
        if (name == functionname) return nullptr;
    }
    // A name reaches recent on its second lookup: the first scans the table and fills unmentioned,
    // the second lands here, the third ends in the loop above.
    if (cache.unmentioned.count(functionname) != 0) {
        cache.recent[cache.nextrecent] = functionname;
        cache.nextrecent = (cache.nextrecent + 1) % cache.recent.size();
        return nullptr;
    }
    bool mentioned = false;
    for (uint32_t i = 0; table[i] != nullptr && table[i][0] != '\0'; ++i) {
        if (!mentionscall(table[i], functionname)) continue;
        mentioned = true;
        std::unique_ptr<UserFunction>& record = cache.records[i];
        if (!record) {
            std::string error;
            record = parsefunctionprototype(table[i], error);
            // The slot stays null after a failure, so the next lookup that reaches this entry
            // parses it and throws again.
            if (!record || !error.empty()) {
                record.reset();
                throw OstrelErrorException(error, "", 0, 0, false);
            }
        }
        const auto parametercount = static_cast<int32_t>(record->parameters.size());
        const bool takescount =
            record->variadic ? argumentcount >= parametercount : argumentcount == parametercount;
        // A wrong argument count does not end the scan, so a later entry of the same name can
        // still match.
        if (record->name == functionname && takescount) return record.get();
    }
    if (!mentioned && cache.unmentioned.size() < ExtensionFunctionCache::unmentionedlimit) {
        cache.unmentioned.insert(functionname);
    }
    return nullptr;
}

}  // namespace ostrel
