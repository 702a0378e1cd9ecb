// The live test records: a table of sample person records that a test extension hands to
// scripts as live values. The table reads as a vector (LivePersonList), a record as a structure
// (LivePerson), a field of a record as a simple value (LivePersonInfo); every read and write
// through them goes to the records themselves. SystemTimeVar is a read-only live simple value,
// the milliseconds since the machine started.
//
// Records sit behind shared pointers, held by the table and by every handler that refers to
// one, so that a record taken out of the table (by pop, say) or a table that grows never leaves
// a handler pointing at freed memory. The table itself is shared as well: the test extension
// of the console program and the test module each own one and hand out handlers over it.
//
// In the test module (inmodule) the handlers are live, so that their values cross the module
// boundary as handles and every change reaches the module's records; they log their making,
// and the list and the clock answer a few operations as the module's own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/values/simplevalues.h"
#include "engine/values/structurehandler.h"
#include "engine/values/vectorhandler.h"

namespace ostrelunittests {

// One sample person.
struct liverecord {
    liverecord() = default;
    liverecord(std::string name, int32_t day, int32_t month, int32_t year, std::string color)
        : name(std::move(name)), day(day), month(month), year(year), color(std::move(color)) {}

    std::string name;
    int32_t day = 0;
    int32_t month = 0;
    int32_t year = 0;
    std::string color;
    // Members that scripts added beyond the five fixed ones, in byte order of their names.
    std::map<std::string, std::string> extrafields;
};

using LiveRecordPtr = std::shared_ptr<liverecord>;
using LiveRecordTable = std::vector<LiveRecordPtr>;
using LiveRecordTablePtr = std::shared_ptr<LiveRecordTable>;

// A write access never makes the table larger than this: an index far out cannot make a script
// allocate records until the machine runs out of memory.
inline constexpr int64_t maxliverecords = int64_t(1) << 20;

// A new table holding the three sample records.
LiveRecordTablePtr makesamplerecords();

// One field of one record, seen as a simple value whose type follows from its text.
class LivePersonInfo : public ostrel::OstrelObjectStringHandlerAbstractBase {
public:
    LivePersonInfo(LiveRecordPtr record, std::string fieldname, bool inmodule = false);

    bool islive() const override { return inmodule; }
    // A copy still writes through to the record.
    ostrel::OstrelObjectPtr duplicate() override;
    bool getstring(std::string& text, std::string& error) override;
    // A number field takes an unsigned decimal; on a failed reading it keeps -1 or the number
    // read, and the assignment fails with "invalid number for field " and the field name.
    bool setstring(const std::string& text, std::string& error) override;

private:
    LiveRecordPtr record;
    std::string fieldname;
    bool inmodule;
};

// One record, seen as a structure of the five fixed fields and the extra fields.
class LivePerson : public ostrel::OstrelObjectStructureHandlerAbstractBase {
public:
    explicit LivePerson(LiveRecordPtr record, bool inmodule = false);
    ~LivePerson() override;

    bool islive() const override { return inmodule; }
    bool copyreference() const override { return true; }
    ostrel::OstrelObjectPtr duplicate() override;
    // Adds a missing extra field first: a write access makes the member.
    bool accessstructuremember(const std::string& name, ostrel::OstrelObjectPtr& member,
                               std::string& error) override;
    bool getstructuremember(const std::string& name, ostrel::OstrelObjectPtr& member,
                            std::string& error) override;
    // The fixed fields in record order, then the extra fields.
    bool getstructurefields(std::vector<std::string>& names, std::string& error) override;
    // Only an extra field goes; the fixed names are ignored.
    bool removestructuremember(const std::string& name, std::string& error) override;
    std::string debuginfo() override { return "LivePerson"; }
    // Adds an extra field with the empty text unless the name is a member already.
    virtual bool ensurestructuremember(const std::string& name, std::string& error);
    const LiveRecordPtr& getrecord() const { return record; }

private:
    LiveRecordPtr record;
    bool inmodule;
};

// The record table, seen as a vector of LivePerson values.
class LivePersonList : public ostrel::OstrelObjectVectorHandlerAbstractBase {
public:
    LivePersonList(std::string name, LiveRecordTablePtr table, bool inmodule = false);

    bool islive() const override { return inmodule; }
    bool copyreference() const override { return true; }
    ostrel::OstrelObjectPtr duplicate() override;
    bool vectorsize(int64_t& size, std::string& error) override;
    // Appends default records up to the index first: a write access grows the table.
    bool accessvectorelement(int64_t index, ostrel::OstrelObjectPtr& element,
                             std::string& error) override;
    // Never grows the table.
    bool getvectorelement(int64_t index, ostrel::OstrelObjectPtr& element,
                          std::string& error) override;
    // Positions are clamped into the table; nothing is removed when first > last.
    bool removevectorelements(int64_t first, int64_t last, std::string& error) override;
    // In the module: a null value, or one without a handler, appends a default record, a
    // LivePerson appends its own record, whatever the flag; anything else is refused.
    bool pushvectorelement(const ostrel::OstrelObjectPtr& value, bool byreference,
                           std::string& error) override;
    std::string debuginfo() override { return "LivePersonList"; }
    virtual bool ensurevectorelement(int64_t index, std::string& error);

private:
    std::string name;
    LiveRecordTablePtr table;
    bool inmodule;
};

// The tick count in milliseconds since the machine started, read anew at every access.
class SystemTimeVar : public ostrel::OstrelObjectStringHandlerAbstractBase {
public:
    explicit SystemTimeVar(bool inmodule = false) : inmodule(inmodule) {}

    bool islive() const override { return inmodule; }
    bool copyreference() const override { return inmodule; }
    std::string debuginfo() override;
    ostrel::OstrelObjectPtr duplicate() override;
    bool getstring(std::string& text, std::string& error) override;
    bool setstring(const std::string& text, std::string& error) override;

private:
    bool inmodule;
};

}  // namespace ostrelunittests
