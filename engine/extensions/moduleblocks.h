// The value blocks in which values cross between the program and its extension modules: their
// memory, the writers, the readers and freeing. Program and modules are built from this source,
// so a block written on one side is read and freed on the other.
//
// A block is one malloc'd piece: a hidden prefix that records the allocated size, then the
// header (32-bit kind, 4 unwritten bytes, 64-bit module id, 32-bit count) and count 64-bit
// items. Its handle is the address of the header. Every reader checks the prefix, the kind, the
// count and the size before it walks a block, so a malformed block reads as absent and is never
// taken as memory. Texts are length-carrying wide strings, so zero bytes survive a crossing.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

using LibraryValueBlock = void*;
using BlockList = std::vector<LibraryValueBlock>;
using BlockPairs = std::vector<std::pair<LibraryValueBlock, LibraryValueBlock>>;

enum BlockKind : int32_t {
    blocknull = 0,
    blockstring = 1,
    blockvector = 2,
    blockstructure = 3,
    blockobject = 4,
};

// Writers: each gives a new block, or null when no block can be made.
LibraryValueBlock newnullblock();
// A string block that owns the wide string from then on; null for a null string.
LibraryValueBlock bstrtoblock(char16_t* bstr);
// The text as a string block (module id 0).
LibraryValueBlock stringtoblock(const std::string& text);
LibraryValueBlock newvectorblock(const BlockList& children, int64_t moduleid);
LibraryValueBlock newstructureblock(const BlockPairs& pairs, int64_t moduleid);
// A module-object block; null for object id 0.
LibraryValueBlock newobjectblock(int64_t objectid, int64_t moduleid);
// A vector block (module id 0) of one string block per text; a text that cannot be written
// gives a null item.
LibraryValueBlock stringlisttoblock(const std::vector<std::string>& texts);

// The kind of a well-formed block; -1 for null and for anything malformed.
int32_t blockkind(LibraryValueBlock block);
// Clears the text; false unless the block is a string block.
bool readstringblock(std::string& text, LibraryValueBlock block);
bool blocktostring(LibraryValueBlock block, std::string& text);
// The ids of a module-object block; 0 for any other block.
int64_t blockmoduleid(LibraryValueBlock block);
int64_t blockobjectid(LibraryValueBlock block);
// The items of any well-formed block (the kind is not tested); the list is cleared first.
bool blockitems(LibraryValueBlock block, BlockList& items);
// The items taken two by two, count / 2 pairs.
bool blockpairs(LibraryValueBlock block, BlockPairs& pairs);
// The texts of a block whose items are all string blocks; on a failure the texts read so far
// stay.
bool blocktostringlist(LibraryValueBlock block, std::vector<std::string>& texts);

// Frees the block with its whole tree; null and malformed handles are left alone.
void freeblock(LibraryValueBlock block);
// Frees the block the holder names and empties the holder.
void releaseblock(LibraryValueBlock& holder);

// Owns one block (an argument written for a call, or an out-parameter filled by it) and frees it
// on every exit path.
class BlockHolder {
public:
    BlockHolder() = default;
    explicit BlockHolder(LibraryValueBlock owned) : block(owned) {}
    BlockHolder(const BlockHolder&) = delete;
    BlockHolder& operator=(const BlockHolder&) = delete;
    ~BlockHolder() { releaseblock(block); }

    LibraryValueBlock get() const { return block; }
    // The slot an export fills; it starts as null.
    LibraryValueBlock& out() { return block; }

private:
    LibraryValueBlock block = nullptr;
};

// Frees every block of the list on every exit path.
class BlockListHolder {
public:
    BlockListHolder() = default;
    BlockListHolder(const BlockListHolder&) = delete;
    BlockListHolder& operator=(const BlockListHolder&) = delete;
    ~BlockListHolder();

    BlockList blocks;
};

}  // namespace ostrel
