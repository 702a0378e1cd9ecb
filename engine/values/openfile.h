// The open-file value: what fileopen gives a script. It behaves as a
// read-only structure with the members filepath and filehandle, prints as its
// path and is shared, never copied, on assignment; an r-value copy (a cast to
// structure, the by-value copy of a structure holding it) is refused.
//
// Every copy of the value (assignment, duplicate) refers to one descriptor
// record, so closing through any copy marks all of them closed (descriptor
// -1): a stale copy can never reach a file that later received the same
// descriptor number. The descriptor is closed by the script's explicit close,
// or when the last copy of the value goes.
//
// Files are opened by access letters anywhere in the mode ("r", "w", "a",
// "+"), always without line-end translation; only a mode with "w", "a" or "+"
// creates a missing file. Other openers of a regular file are kept out by an
// advisory lock: exclusive when writing, shared when only reading; a device or
// a FIFO is shared by whoever opens it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/values/filebuffer.h"
#include "engine/values/structurehandler.h"

namespace ostrel {

class OstrelOpenFile final : public OstrelObjectStructureHandlerAbstractBase {
public:
    OstrelOpenFile(int32_t descriptor, std::string path);
    ~OstrelOpenFile() override;

    // A new open-file value, or an empty pointer with "file open failed: PATH
    // (system text)". "+", or "r" with "w" or "a", reads and writes; "w" or
    // "a" alone writes, anything else reads; "a" appends; "w" empties an
    // existing file.
    static OstrelObjectPtr open(const std::string& path, const std::string& mode,
                                std::string& error);
    // One line from the current position, its line feed (and a carriage
    // return before it) kept; the position ends behind the line feed. At the
    // end of the file: true with what was left, maybe the empty text.
    bool readline(std::string& line, std::string& error);
    // Reads, writes, positions and sizes through the buffer that every copy
    // shares.
    BufferedDescriptor& buffered() { return *record; }

    // The descriptor, -1 once closed through any copy.
    int32_t getdescriptor() const { return record->descriptor(); }
    const std::string& getfilepath() const { return record->path(); }
    // Writes out what is buffered and closes the descriptor for every copy.
    // Closing a closed file succeeds; a failing close still leaves the file
    // closed and reports the system text.
    bool close(std::string& error);

    bool copyreference() const override { return true; }
    // A new value over the same descriptor record, and so the same path.
    OstrelObjectPtr duplicate() override;
    // Refused: "casting open file is not allowed".
    bool castrvalue(OstrelObjectPtr& result, std::string& error) override;
    // Reading only: writing to the member a script gets changes nothing.
    bool accessstructuremember(const std::string& name, OstrelObjectPtr& result,
                               std::string& error) override;
    bool getstructuremember(const std::string& name, OstrelObjectPtr& result,
                            std::string& error) override;
    bool getstructurefields(std::vector<std::string>& names, std::string& error) override;
    bool removestructuremember(const std::string& name, std::string& error) override;
    // "OPENFILE filepath=PATH filehandle=N".
    std::string debuginfo() override;
    // The path.
    std::string tostring() override;

private:
    explicit OstrelOpenFile(std::shared_ptr<BufferedDescriptor> shared);

    // The one descriptor every copy of a value shares; the last copy to go
    // closes it.
    std::shared_ptr<BufferedDescriptor> record;
};

}  // namespace ostrel
