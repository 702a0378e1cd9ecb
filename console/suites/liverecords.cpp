// The live test records and their four data handlers.
#include "console/suites/liverecords.h"

#include <time.h>

#include <algorithm>

#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "utility/logfile.h"
#include "utility/numbertext.h"

namespace ostrelunittests {

using ostrel::OstrelObjectPtr;

namespace {

// Returning false here lets a handler method set its message and refuse in a single return
// statement.
bool fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

// The fixed number fields; null for a text field or an extra field. The text fields are
// tested first by the callers, so an extra field can never take the name of a fixed one.
int32_t* numberfield(liverecord& record, const std::string& fieldname) {
    // The pointer aims into the record itself, so getstring reads and setstring writes the field
    // through the same lookup. It must not outlive the record, which the calling handler keeps
    // alive through its shared pointer.
    if (fieldname == "day") return &record.day;
    if (fieldname == "month") return &record.month;
    if (fieldname == "year") return &record.year;
    return nullptr;
}

// Null means "not a text field", which sends the callers on to numberfield and then to the extra
// fields.
std::string* textfield(liverecord& record, const std::string& fieldname) {
    if (fieldname == "name") return &record.name;
    if (fieldname == "color") return &record.color;
    return nullptr;
}

// "new LivePerson[<address>]" and the like, in the module's log.
void logmaking(bool inmodule, const char* classname, const void* handler) {
    // The constructors call this, so a handler made by duplicate() is logged as well.
    if (!inmodule) return;
    vivuzaderez::logline(
        std::string("new ") + classname + "[" +
            vivuzaderez::hugeval2str(static_cast<int64_t>(reinterpret_cast<uintptr_t>(handler))) +
            "]",
        false);
}

// These names must match those in textfield, numberfield and getstructurefields. If one were
// missing here, ensurestructuremember would add an extra field of that name and getstructurefields
// would list it twice.
bool isfixedfield(const std::string& fieldname) {
    return fieldname == "name" || fieldname == "color" || fieldname == "day" ||
           fieldname == "month" || fieldname == "year";
}

}  // namespace

// Every call builds new records, so changes made through one table never show in another. The
// suites rely on the order and the values: persons[0] has to be muerbel.
LiveRecordTablePtr makesamplerecords() {
    auto table = std::make_shared<LiveRecordTable>();
    table->push_back(std::make_shared<liverecord>("muerbel", 13, 5, 1967, "blue"));
    table->push_back(std::make_shared<liverecord>("dorvik", 18, 11, 1968, "red"));
    table->push_back(std::make_shared<liverecord>("uvna", 11, 6, 1943, "pink"));
    return table;
}

// ---- LivePersonInfo --------------------------------------------------------

LivePersonInfo::LivePersonInfo(LiveRecordPtr record, std::string fieldname, bool inmodule)
    : record(std::move(record)), fieldname(std::move(fieldname)), inmodule(inmodule) {
    // In this body the names record and fieldname mean the parameters, which have already been
    // moved from; use this->record to reach the member.
    logmaking(inmodule, "LivePersonInfo", this);
}

OstrelObjectPtr LivePersonInfo::duplicate() {
    return ostrel::makeobjectfromrawhandler(new LivePersonInfo(record, fieldname, inmodule));
}

// The lookup runs anew at each read, so a change made through another handler on the same record
// is seen. For the first sample record, "day" is no text field, numberfield finds 13, and the text
// becomes "13".
bool LivePersonInfo::getstring(std::string& text, std::string& error) {
    if (!record) return fail(error, "no record");
    if (const std::string* field = textfield(*record, fieldname)) {
        text = *field;
    } else if (const int32_t* number = numberfield(*record, fieldname)) {
        text = vivuzaderez::val2str(*number);
    } else {
        // The extra field may have been removed since this handler was made; find reports that as
        // an error, where operator[] would quietly add the field again.
        auto extra = record->extrafields.find(fieldname);
        if (extra == record->extrafields.end())
            return fail(error, "record does not contain field " + fieldname);
        text = extra->second;
    }
    error.clear();
    return true;
}

bool LivePersonInfo::setstring(const std::string& text, std::string& error) {
    if (!record) return fail(error, "no record");
    if (std::string* field = textfield(*record, fieldname)) {
        *field = text;
    } else if (int32_t* number = numberfield(*record, fieldname)) {
        // The field keeps what the reading left, -1 for no number at all, as a record written
        // by native code would.
        uint32_t value = 0;
        // The value is stored before the result is checked. The cast wraps values above
        // 2147483647, so 4294967295 would be stored as -1.
        const bool read = vivuzaderez::parseunsigned(text, value);
        *number = static_cast<int32_t>(value);
        // A failed assignment has changed the field by now; callers must not take false to mean
        // that the old number is still there.
        if (!read) return fail(error, "invalid number for field " + fieldname);
    } else {
        // Unlike a read, a write creates the field if it is absent, so assigning through an older
        // handler brings a removed member back.
        record->extrafields[fieldname] = text;
    }
    error.clear();
    return true;
}

// ---- LivePerson ------------------------------------------------------------

LivePerson::LivePerson(LiveRecordPtr record, bool inmodule)
    : record(std::move(record)), inmodule(inmodule) {
    logmaking(inmodule, "LivePerson", this);
}

LivePerson::~LivePerson() {
    // Among these handlers only LivePerson logs its end, once per handler and not per record: the
    // record may live on in the table or in other handlers.
    if (inmodule) vivuzaderez::logline("~LivePerson", false);
}

OstrelObjectPtr LivePerson::duplicate() {
    return ostrel::makeobjectfromrawhandler(new LivePerson(record, inmodule));
}

// For persons[0].car = 'porsche', the first step adds car with an empty text, the second returns a
// handler for it, and that handler's setstring stores the text. Without the first step the second
// would refuse the unknown name. If the first step fails, member is left as it was.
bool LivePerson::accessstructuremember(const std::string& name, OstrelObjectPtr& member,
                                       std::string& error) {
    if (!ensurestructuremember(name, error)) return false;
    if (!getstructuremember(name, member, error)) return false;
    error.clear();
    return true;
}

bool LivePerson::getstructuremember(const std::string& name, OstrelObjectPtr& member,
                                    std::string& error) {
    member.reset();
    if (!record) return fail(error, "no record");
    if (!isfixedfield(name) && record->extrafields.count(name) == 0)
        return fail(error, "structure does not contain field " + name);
    // The member holds the record and the field name rather than a pointer to the text, so it
    // stays usable when the extra field is erased.
    member = ostrel::makeobjectfromrawhandler(new LivePersonInfo(record, name, inmodule));
    error.clear();
    return true;
}

bool LivePerson::getstructurefields(std::vector<std::string>& names, std::string& error) {
    // The fixed names are given even without a record, and the call still succeeds. After car is
    // added, the list is name, day, month, year, color, car.
    names = {"name", "day", "month", "year", "color"};
    if (record) {
        for (const auto& [fieldname, text] : record->extrafields) names.push_back(fieldname);
    }
    error.clear();
    return true;
}

bool LivePerson::removestructuremember(const std::string& name, std::string& error) {
    // A missing record, a fixed name and an unknown name all count as success, so true does not
    // prove that something was removed.
    if (record && !isfixedfield(name)) record->extrafields.erase(name);
    error.clear();
    return true;
}

bool LivePerson::ensurestructuremember(const std::string& name, std::string& error) {
    if (!record) return fail(error, "no record");
    // try_emplace leaves an existing text alone; a plain assignment would wipe the field on each
    // write access.
    if (!isfixedfield(name)) record->extrafields.try_emplace(name);
    error.clear();
    return true;
}

// ---- LivePersonList --------------------------------------------------------

LivePersonList::LivePersonList(std::string name, LiveRecordTablePtr table, bool inmodule)
    : name(std::move(name)), table(std::move(table)), inmodule(inmodule) {
    logmaking(inmodule, "LivePersonList", this);
}

// The copy shares the table, so records added or removed through either list show in both.
OstrelObjectPtr LivePersonList::duplicate() {
    return ostrel::makeobjectfromrawhandler(new LivePersonList(name, table, inmodule));
}

bool LivePersonList::vectorsize(int64_t& size, std::string& error) {
    error.clear();
    if (!table) {
        // The size is set before failing, so a caller that ignores the result reads 0 rather than
        // an old value.
        size = 0;
        return fail(error, "invalid index");
    }
    size = static_cast<int64_t>(table->size());
    return true;
}

// With three records, index 6 first appends four default records, which makes the size 7, and then
// returns the last of them.
bool LivePersonList::accessvectorelement(int64_t index, OstrelObjectPtr& element,
                                         std::string& error) {
    element.reset();
    if (!ensurevectorelement(index, error)) return false;
    return getvectorelement(index, element, error);
}

bool LivePersonList::getvectorelement(int64_t index, OstrelObjectPtr& element, std::string& error) {
    element.reset();
    if (!table) return fail(error, "livelist is null");
    if (index < 0 || index >= static_cast<int64_t>(table->size()))
        return fail(error, "invalid index");
    // The handler takes the record itself, not its index, so removing or reordering entries later
    // does not make it point to another person.
    element = ostrel::makeobjectfromrawhandler(new LivePerson((*table)[index], inmodule));
    error.clear();
    return true;
}

bool LivePersonList::removevectorelements(int64_t first, int64_t last, std::string& error) {
    error.clear();
    // An empty table has to leave here: size - 1 would be -1 below, and the clamp could yield a
    // position outside the table.
    if (!table || table->empty()) return true;
    const auto size = static_cast<int64_t>(table->size());
    // With three records the valid positions are 0 to 2, so a range from -4 to 9 becomes 0 to 2
    // and empties the table.
    const auto clamp = [size](int64_t position) {
        return position <= 0 ? 0 : std::min(position, size - 1);
    };
    first = clamp(first);
    last = clamp(last);
    if (first > last) return true;
    // last is inclusive while erase stops before its end iterator, hence the + 1. Only the table's
    // pointers go; a record still held by a handler stays alive.
    table->erase(table->begin() + first, table->begin() + last + 1);
    return true;
}

bool LivePersonList::pushvectorelement(const OstrelObjectPtr& value, bool byreference,
                                       std::string& error) {
    if (!inmodule || !table) {
        return OstrelObjectVectorHandlerAbstractBase::pushvectorelement(value, byreference, error);
    }
    error.clear();
    if (!value || !value->getdatahandler()) {
        if (static_cast<int64_t>(table->size()) >= maxliverecords) {
            return fail(error, "invalid index");
        }
        table->push_back(std::make_shared<liverecord>());
        return true;
    }
    // The type is tested before the limit, so a wrong value gets the message about LivePerson even
    // when the table is full.
    const auto* person = dynamic_cast<const LivePerson*>(value->getdatahandler().get());
    if (person == nullptr) return fail(error, "push requires a LivePerson");
    if (static_cast<int64_t>(table->size()) >= maxliverecords) return fail(error, "invalid index");
    // The pointer is shared, not the record copied: later changes through the pushed value show in
    // the table, and pushing a record already in it gives two entries for one person.
    table->push_back(person->getrecord());
    return true;
}

bool LivePersonList::ensurevectorelement(int64_t index, std::string& error) {
    if (!table) return fail(error, "livelist is null");
    // The largest index allowed is maxliverecords - 1, which lets the table grow to exactly
    // maxliverecords entries.
    if (index < 0 || index >= maxliverecords) return fail(error, "invalid index");
    // The comparison is <= because index needs index + 1 entries: index 3 on three records adds
    // one. An index already in the table adds none.
    while (static_cast<int64_t>(table->size()) <= index)
        table->push_back(std::make_shared<liverecord>());
    error.clear();
    return true;
}

// ---- SystemTimeVar ---------------------------------------------------------

std::string SystemTimeVar::debuginfo() {
    return inmodule ? "SystemTimeVar" : OstrelObjectStringHandlerAbstractBase::debuginfo();
}

// The copy holds no time of its own; it reads the clock again at each access, as the original
// does.
OstrelObjectPtr SystemTimeVar::duplicate() {
    return ostrel::makeobjectfromrawhandler(new SystemTimeVar(inmodule));
}

bool SystemTimeVar::getstring(std::string& text, std::string& error) {
    // The boot clock goes on while the machine sleeps, as a tick count since start does.
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // Seconds are widened before the multiplication so that it runs in 64 bits, and the division
    // drops the rest: 12 s and 345678901 ns give 12345.
    const int64_t milliseconds =
        static_cast<int64_t>(now.tv_sec) * 1000 + static_cast<int64_t>(now.tv_nsec) / 1000000;
    text = vivuzaderez::hugeval2str(milliseconds);
    error.clear();
    return true;
}

bool SystemTimeVar::setstring(const std::string& /*text*/, std::string& error) {
    // Both paths refuse the write; inmodule only selects the message.
    if (inmodule) return fail(error, "no permission to change clock");
    return fail(error, "SystemTimeVar setstring not supported");
}

}  // namespace ostrelunittests
