// The defaults of the data-handler interface: every unsupported operation
// fails softly with "<operation> not implemented"; only the generic list read,
// the generic pop and the field test and count are built on the other operations.
#include "engine/values/datahandler.h"

#include <algorithm>

#include "engine/values/object.h"

namespace ostrel {

namespace {

// Overwrites whatever error text was there and always returns false, so a default can fail in one
// statement: for "vectorsize" the text becomes "vectorsize not implemented".
bool notimplemented(const char* operation, std::string& error) {
    error = operation;
    error += " not implemented";
    return false;
}

}  // namespace

OstrelDataHandler::~OstrelDataHandler() = default;

bool OstrelDataHandler::islive() const {
    return false;
}
bool OstrelDataHandler::isstructure() const {
    return false;
}
bool OstrelDataHandler::copyreference() const {
    return false;
}

// The result is emptied before failing, so a caller that reuses one pointer for several reads
// cannot take the previous member for this one.
bool OstrelDataHandler::accessstructuremember(const std::string&, OstrelObjectPtr& result,
                                              std::string& error) {
    result.reset();
    return notimplemented("accessstructuremember", error);
}

bool OstrelDataHandler::getstructuremember(const std::string&, OstrelObjectPtr& result,
                                           std::string& error) {
    result.reset();
    return notimplemented("getstructuremember", error);
}

bool OstrelDataHandler::getstructurefields(std::vector<std::string>&, std::string& error) {
    return notimplemented("getstructurefields", error);
}

// A false return means the names could not be read, while a missing field is a success with found
// set to false. The match is exact, letter case included, and each call builds the whole name
// list, so the cost grows with the number of fields.
bool OstrelDataHandler::hasstructurefield(const std::string& name, bool& found,
                                          std::string& error) {
    std::vector<std::string> names;
    found = false;
    if (!getstructurefields(names, error)) return false;
    found = std::find(names.begin(), names.end(), name) != names.end();
    return true;
}

// On failure the count is 0 and the error is the one getstructurefields gave, so a handler that
// overrides neither reports "getstructurefields not implemented", not this operation's name.
bool OstrelDataHandler::structurefieldcount(int64_t& count, std::string& error) {
    std::vector<std::string> names;
    count = 0;
    if (!getstructurefields(names, error)) return false;
    count = static_cast<int64_t>(names.size());
    return true;
}

bool OstrelDataHandler::insertstructuremember(const std::string&, const OstrelObjectPtr&,
                                              std::string& error) {
    return notimplemented("insertstructuremember", error);
}

bool OstrelDataHandler::removestructuremember(const std::string&, std::string& error) {
    return notimplemented("removestructuremember", error);
}

bool OstrelDataHandler::settypetag(ValueTypeTag) {
    return false;
}

bool OstrelDataHandler::gettypetag(ValueTypeTag& tag) {
    tag = typetagnone;
    return true;
}

bool OstrelDataHandler::isvector() const {
    return false;
}

// Zeroing the size here means a caller that ignores the return value sees an empty vector instead
// of an old number.
bool OstrelDataHandler::vectorsize(int64_t& size, std::string& error) {
    size = 0;
    return notimplemented("vectorsize", error);
}

bool OstrelDataHandler::accessvectorelement(int64_t, OstrelObjectPtr& result, std::string& error) {
    result.reset();
    return notimplemented("accessvectorelement", error);
}

bool OstrelDataHandler::pushvectorelement(const OstrelObjectPtr&, bool, std::string& error) {
    return notimplemented("pushvectorelement", error);
}

bool OstrelDataHandler::getvectorelement(int64_t, OstrelObjectPtr& result, std::string& error) {
    result.reset();
    return notimplemented("getvectorelement", error);
}

bool OstrelDataHandler::getvectorelements(OstrelObjectList& list, std::string& error) {
    error.clear();
    list.clear();
    int64_t size = 0;
    if (!vectorsize(size, error)) return false;
    // A live handler may report any size; reserve only what is surely sane.
    if (size > 0 && size <= 65536) list.reserve(static_cast<size_t>(size));
    // The size was read once before the loop, so elements added while reading are not picked up. A
    // size of 0 or less skips the loop and succeeds with an empty list.
    for (int64_t i = 0; i < size; ++i) {
        OstrelObjectPtr element;
        // With a size of 3 and a failure at index 1, the list holds one element and the error is
        // the one getvectorelement wrote.
        if (!getvectorelement(i, element, error)) return false;
        list.push_back(std::move(element));
    }
    return true;
}

// Built on vectorsize, accessvectorelement and removevectorelements, so a handler that answers
// true to isvector needs all three for this form to work.
bool OstrelDataHandler::popvectorelement(OstrelObjectPtr& result, std::string& error) {
    error.clear();
    result.reset();
    if (!isvector()) {
        error = "pop() requires a vector";
        return false;
    }
    int64_t size = 0;
    if (!vectorsize(size, error)) return false;
    if (size == 0) {
        error = "cannot pop() from empty vector";
        return false;
    }
    // The element is read before it is removed, and the shared pointer in result keeps it alive
    // afterwards. A failed read removes nothing.
    if (!accessvectorelement(size - 1, result, error)) return false;
    // Both bounds name the last element: a size of 3 removes 2 to 2. If the removal fails, the
    // call returns false but result still holds the element.
    return removevectorelements(size - 1, size - 1, error);
}

bool OstrelDataHandler::insertvectorelement(int64_t, const OstrelObjectPtr&, std::string& error) {
    return notimplemented("insertvectorelement", error);
}

bool OstrelDataHandler::removevectorelements(int64_t, int64_t, std::string& error) {
    // Singular on purpose: this is the message scripts have always seen.
    return notimplemented("removevectorelement", error);
}

// Does nothing by default, so it can be called on a handler of any kind without testing the kind
// first.
void OstrelDataHandler::normalize() {}

bool OstrelDataHandler::isstring() const {
    return false;
}

// Unlike the element and member reads, a failure here leaves the caller's text as it was.
bool OstrelDataHandler::getstring(std::string&, std::string& error) {
    return notimplemented("getstring", error);
}

bool OstrelDataHandler::setstring(const std::string&, std::string& error) {
    return notimplemented("setstring", error);
}

// tostring is virtual, so a handler that replaces only its text form gets matching debug output.
std::string OstrelDataHandler::debuginfo() {
    return "DATA: " + tostring();
}

}  // namespace ostrel
