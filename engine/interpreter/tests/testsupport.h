// Helpers of the interpreter tests: a syntax-tree node whose evaluation is a test's own code, a
// small extension with a function, a constant and a live variable, a scrambler of script files
// and a scratch folder.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/extensions/userextension.h"
#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/scriptfile.h"
#include "engine/syntax/expressionbase.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"

namespace ostrel::testing {

// A node that runs the given code when evaluated, with optional children for tree walks.
class CodeNode : public OstrelExpressionBase {
public:
    using Code = std::function<void(OstrelObjectPtr& result, OstrelContextBase& context)>;
    explicit CodeNode(Code code, ExpressionList children = {}, bool breakable = false)
        : code(std::move(code)), children(std::move(children)) {
        setbreakable(breakable);
    }
    std::string getclassname() const override { return "CodeNode"; }
    int32_t getchildren(ExpressionList& list) const override {
        list = children;
        return static_cast<int32_t>(list.size());
    }
    void dumpto(std::string& out, int32_t /*indent*/) const override { out += "CodeNode\n"; }
    void evaluate(OstrelObjectPtr& result, OstrelContextBase& context) override {
        if (code) code(result, context);
    }

    Code code;
    ExpressionList children;
};

inline ExpressionPtr codenode(CodeNode::Code code, ExpressionList children = {}) {
    return std::make_shared<CodeNode>(std::move(code), std::move(children));
}

// Offers cube(x) (by prototype table), the constant "MYCONSTANT" and the live variable
// "livecount", and writes into a shared log when it is destroyed.
class SampleExtension : public OstrelUserExtension {
public:
    explicit SampleExtension(std::string extensionname,
                             std::shared_ptr<std::vector<std::string>> log = nullptr)
        : log(std::move(log)) {
        name = std::move(extensionname);
    }
    ~SampleExtension() override {
        if (log) log->push_back("deleted " + name);
    }
    bool existslivevariable(const std::string& variablename) override {
        return variablename == "livecount";
    }
    OstrelDataHandlerPtr livevariable_create(const std::string& variablename) override {
        if (variablename != "livecount") return {};
        ++livecreated;
        return makestringobject(std::to_string(livecreated), typetagnone)->getdatahandler();
    }
    bool getconstantvalue(const std::string& constantname, OstrelObjectPtr& value) override {
        if (constantname != "MYCONSTANT") return false;
        value = makestringobject("my value", typetagnone);
        return true;
    }
    const UserFunction* finduserfunction(const std::string& functionname,
                                         int32_t argumentcount) override {
        return findextensionfunction(table, cache, functionname, argumentcount);
    }
    bool calluserfunction(const std::string& functionname, const OstrelObjectList& arguments,
                          OstrelObjectPtr& result, std::string& error,
                          const ScriptPosition* /*position*/) override {
        ++calls;
        if (oncall) return oncall(functionname, arguments, result, error);
        result = makestringobject("called " + functionname, typetagnone);
        return true;
    }
    bool unittests(std::string& report) override {
        report = selftestreport;
        return selftestpasses;
    }

    static constexpr const char* table[] = {"cube(x)", "swapvalues(&a,&b)", "sumall(a,...)", ""};
    ExtensionFunctionCache cache;
    std::shared_ptr<std::vector<std::string>> log;
    std::function<bool(const std::string&, const OstrelObjectList&, OstrelObjectPtr&, std::string&)>
        oncall;
    int32_t livecreated = 0;
    int32_t calls = 0;
    bool selftestpasses = true;
    std::string selftestreport;
};

// What a writer of the scrambled form would produce; the system itself never writes it.
inline std::string scramble(const std::string& plain) {
    std::string text(scrambledscriptmarker);
    for (const char byte : plain) {
        text += static_cast<char>(static_cast<unsigned char>(byte) ^ scrambledscriptmask);
    }
    return text;
}

// A fresh folder under $TMPDIR, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/ostrelXXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) folder = pattern;
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
    // The folder joined with a relative name.
    std::string path(const std::string& name) const { return folder + "/" + name; }
    // Writes a file (and its folders) and returns its path.
    std::string write(const std::string& name, const std::string& content) const {
        const std::string file = path(name);
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    std::string folder;
};

}  // namespace ostrel::testing
