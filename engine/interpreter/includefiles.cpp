// Include files and the source cache: finding an include file along the include path (taking only
// a file no other user than root controls), reading and parsing it once per context, running it in
// the including context, and the cached sources that the code-position functions read lines from.
//
// File names compare exactly: "A.ostrel" and "a.ostrel" are two files.
#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/runscript.h"
#include "engine/interpreter/scriptfile.h"
#include "engine/interpreter/trustedsearch.h"
#include "engine/syntax/scriptparser.h"
#include "engine/values/scripterror.h"
#include "utility/fileops.h"
#include "utility/paths.h"
#include "utility/stringbasics.h"
#include "utility/translatable.h"

namespace ostrel {

using vivuzaderez::TranslatableText;

namespace {

// Lets a successful search leave in one return statement without an error text from earlier use
// staying behind.
bool found(std::string& error) {
    error.clear();
    return true;
}

}  // namespace

// Folders are searched in the order in which they were first added. Adding a known one again
// changes nothing and still succeeds; the comparison is by exact text, so two spellings of one
// folder count as two.
bool OstrelContextBase::addincludefolder(const std::string& folder, std::string& error) {
    bool known = false;
    for (const std::string& existing : includefolders) known = known || existing == folder;
    if (!known) includefolders.push_back(folder);
    error.clear();
    return true;
}

// Tries the file beside the caller, then each include folder in order, then the name as it was
// given, and stops at the first one taken. The candidates object fills path, so the returns here
// only report success.
bool OstrelContextBase::findincludefile(const std::string& includename, const std::string& folder,
                                        std::string& path, std::string& error) {
    if (includename.empty()) {
        error = TranslatableText("cannot include file with empty name", "interpreter").totext();
        return false;
    }
    // Where the script may not include the file beside it, the include folders are not searched
    // either; a file another user controls is passed over wherever it is met.
    TrustedCandidates candidates(path);
    bool searchfolders = true;
    const std::string besidecaller = vivuzaderez::combinepath(folder, includename);
    // Existence is tested before access because only a file that is there and refused ends the
    // folder search; a missing one just moves the search on.
    if (vivuzaderez::isexistingfile(besidecaller)) {
        if (checkfileaccess(besidecaller, 'i')) {
            if (candidates.take(besidecaller)) return found(error);
        } else {
            searchfolders = false;
        }
    }
    if (searchfolders) {
        for (const std::string& includefolder : includefolders) {
            const std::string candidate = vivuzaderez::combinepath(includefolder, includename);
            if (checkfileaccess(candidate, 'i') && candidates.take(candidate)) return found(error);
        }
    }
    // This last attempt is made even when the folder search was skipped.
    if (checkfileaccess(includename, 'i') && candidates.take(includename)) return found(error);
    candidates.none();
    error = TranslatableText("include file not found in include path", "interpreter") + ": " +
            includename + refusednote(path);
    return false;
}

// Resolves the name first, then asks the cache under the resolved path, and reads the file only
// when that misses. The text read here is not put into the cache; that takes a call of
// addsourcetocache.
bool OstrelContextBase::readincludefile(const std::string& includename, const std::string& folder,
                                        ScriptSource& source, std::string& error) {
    std::string path;
    if (!findincludefile(includename, folder, path, error)) return false;
    if (findcachedsource(path, source)) {
        error.clear();
        return true;
    }
    // The name is set only now because the failed cache lookup above has reset source to an empty
    // one.
    source.name = path;
    source.text.reset();
    // Finding the file needed the access 'i'; reading its text needs 'r' as well, asked before the
    // file is opened.
    if (!checkfileaccess(path, 'r')) {
        error = TranslatableText("no permission to read include file", "interpreter") + ": " + path;
        return false;
    }
    std::string text;
    if (!readtrustedscriptfile(path, text)) {
        error = TranslatableText("error reading include file", "interpreter") + ": " + path;
        return false;
    }
    source.settext(std::move(text));
    error.clear();
    return true;
}

bool OstrelContextBase::loadincludesource(const std::string& includename, const std::string& folder,
                                          ScriptSource& source, std::string& error) {
    return readincludefile(includename, folder, source, error);
}

// Sources without a name never match, even when the wanted name is empty too. On a miss source is
// emptied, so a caller cannot go on with what it held before.
bool OstrelContextBase::findcachedsource(const std::string& filename, ScriptSource& source) const {
    for (const ScriptSource& cached : sourcecache) {
        if (!cached.name.empty() && cached.name == filename) {
            source = cached;
            return true;
        }
    }
    source = ScriptSource{};
    return false;
}

// While there are no include folders, the folder of a named source becomes the first one, so a
// main script's neighbours can be included from anywhere. A source of the same name is replaced in
// place, which keeps one entry per name.
void OstrelContextBase::addsourcetocache(const ScriptSource& source) {
    if (!source.name.empty() && includefolders.empty()) {
        const std::string folder = vivuzaderez::extractfolder(source.name);
        if (!folder.empty()) includefolders.push_back(folder);
    }
    for (ScriptSource& cached : sourcecache) {
        if (cached.name == source.name) {
            cached = source;
            return;
        }
    }
    sourcecache.push_back(source);
}

ExpressionPtr OstrelContextBase::includedtree(const ScriptSource& source) {
    const auto found = includetrees.find(source.name);
    if (found != includetrees.end()) {
        // Comparing the pointers first spares the comparison of the whole text when both share one
        // string. A different text under the same name is parsed again and its tree replaces the
        // old one.
        const std::shared_ptr<const std::string>& parsed = found->second.text;
        if (parsed == source.text || (parsed && *parsed == source.gettext())) {
            return found->second.tree;
        }
    }
    ScriptParser parser(source);
    ExpressionPtr tree = parser.parsescript();
    // Stored only after parsing has succeeded: a text whose parsing throws leaves no entry, or
    // leaves the earlier one.
    includetrees[source.name] = IncludedTree{source.text, tree};
    return tree;
}

// Returns false only when the source is not cached; a position past the end of the text gives true
// and an empty line.
bool OstrelContextBase::getsourceline(const ScriptPosition& position, std::string& text) const {
    text.clear();
    ScriptSource source;
    if (!findcachedsource(position.filename, source)) return false;
    const std::string& content = source.gettext();
    size_t start = position.charpos < 0 ? 0 : static_cast<size_t>(position.charpos);
    // Goes back from the position to the start of its line, columns counting from 1: charpos 12 in
    // column 5 gives 12 - 4 = 8. The comparison keeps the unsigned subtraction from wrapping below
    // zero, and column 0 leaves the position as it is.
    if (position.column != 0 && start >= static_cast<size_t>(position.column - 1)) {
        start -= static_cast<size_t>(position.column - 1);
    }
    // substr throws when its start lies beyond the end, so this case leaves first; a start exactly
    // at the end is allowed and gives an empty line.
    if (start > content.size()) return true;
    const size_t end = content.find('\n', start);
    text = content.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Only trailing blanks are cut. Leading ones stay, so that a column still points at the same
    // character.
    size_t kept = text.size();
    while (kept > 0 && vivuzaderez::isasciiblank(text[kept - 1])) --kept;
    text.resize(kept);
    return true;
}

// Parsing happens inside the try as well, so a syntax error in the included text is returned as
// false with its message, just like an error while running. An empty tree counts as success, the
// value of the run is dropped, and exceptions of other types pass through.
bool runincludedtext(OstrelContextBase& context, const ScriptSource& source, std::string& error,
                     const ScriptPosition* position) {
    try {
        const ExpressionPtr tree = context.includedtree(source);
        if (tree) {
            OstrelObjectPtr value;
            runscript(tree, value, &context);
        }
    } catch (const OstrelErrorException& failure) {
        error = failure.what();
        if (failure.fatal) {
            // A fatal error ("aborted by user") must not become catchable by a try around
            // the include: it goes on at the include call with its flag.
            if (position != nullptr) {
                // The new exception carries the position of the include call, not the place in the
                // included text where the run stopped.
                throw OstrelErrorException(error, position->filename, position->line,
                                           position->column, true);
            }
            throw OstrelErrorException(error, "", 0, 0, true);
        }
        return false;
    }
    error.clear();
    return true;
}

}  // namespace ostrel
