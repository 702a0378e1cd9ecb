// The JSON document model vyjsontree with its reader (readjson) and indented writer
// (writejson). Every plain value is held as text; objects keep their members in byte order.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vyjson {

constexpr int32_t jsonobject = 0;
constexpr int32_t jsonarray = 1;
constexpr int32_t jsonvalue = 2;

class vyjsontree {
public:
    vyjsontree() = default;
    vyjsontree(const vyjsontree&) = default;
    vyjsontree(vyjsontree&&) noexcept = default;
    vyjsontree& operator=(const vyjsontree&) = default;
    vyjsontree& operator=(vyjsontree&&) noexcept = default;
    virtual ~vyjsontree() = default;

    int32_t type = jsonvalue;
    std::vector<vyjsontree> items;              // elements of an array, in order
    std::map<std::string, vyjsontree> members;  // members of an object, by name
    std::string value;                          // text of a value node
};

// Parses one JSON value from the text into the tree. False with the reason in error; text
// after the value is ignored unless it starts with something that is no token at all.
bool readjson(vyjsontree& tree, std::string& error, const std::string& text);

// The tree as JSON text, four blanks of indentation per level.
std::string writejson(const vyjsontree& tree);

}  // namespace vyjson
