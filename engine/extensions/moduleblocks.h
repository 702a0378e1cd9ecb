// The value blocks in which values cross between the program and its extension modules: their
// memory, the writers, the readers and freeing. Program and modules are built from this source,
// so a block written on one side is read and freed on the other.
//
// A block is one malloc'd piece: a hidden prefix that records the allocated size, then the
// header (32-bit kind, 4 unwritten bytes, 64-bit module id, 32-bit count) and count 64-bit
// items. Its handle is the address of the header. Every reader checks the prefix, the kind, the
// count and the size before it walks a block, so a malformed block reads as absent and is never
// taken as memory. Texts are length-carrying wide strings, so zero bytes survive a crossing.
//
// What the other side hands over need not be a tree: a block may list itself or a parent, or the
// same child twice. Received blocks are walked once, each block and text noted as seen, before
// they are read, and released once each whatever their links (ReceivedBlock).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_set>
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

// The texts of the blocks this side handed over for one call, noted as the blocks are marked
// sent and asked while the answers are walked: a block the other side writes over one of them
// is refused as reached twice, and the text is left for the block that was sent. Noted here, on
// this side, so that a text keeps the layout every module knows. A call sends a few texts, held
// in place; a long list of them is sorted once and searched. Every module call notes and asks,
// so a one-word filter answers most questions before any list is searched.
class SentTexts {
public:
    void note(const void* text) noexcept {
        filter |= filterbit(text);
        if (count < fewcount) {
            few[count++] = text;
        } else {
            notemany(text);
        }
    }
    // Once every text is noted, before the first question.
    void seal() noexcept {
        if (!many.empty()) sortmany();
    }
    bool contains(const void* text) const {
        return (filter & filterbit(text)) != 0 && search(text);
    }

private:
    static uint64_t filterbit(const void* text) {
        const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text));
        return uint64_t{1} << ((address * 0x9e3779b97f4a7c15ULL) >> 58);
    }
    void notemany(const void* text) noexcept;
    void sortmany() noexcept;
    bool search(const void* text) const;

    static constexpr size_t fewcount = 16;
    uint64_t filter = 0;
    std::array<const void*, fewcount> few;  // the first count of them are noted
    size_t count = 0;
    std::vector<const void*> many;
    // Memory ran out for the list: every text counts as sent.
    bool lost = false;
};

// Frees the block with its whole tree; null and malformed handles are left alone.
void freeblock(LibraryValueBlock block);
// Marks the tree of a block this side wrote as handed over, once the call that took it is over,
// and notes its texts: from then on only freeblock takes its blocks as blocks, so that what the
// other side hands back of them, or a block of its own over one of their texts, is refused by
// ReceivedBlock and freed only with this tree.
void marksent(LibraryValueBlock block, SentTexts& texts) noexcept;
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
    // The block was handed over and the call is over (marksent).
    void sent(SentTexts& texts) noexcept { marksent(block, texts); }

private:
    LibraryValueBlock block = nullptr;
};

// Owns a block the other side filled in or gave back, released on every exit path: every block
// and text reached from it, each once, without recursion, whatever their links, and none that
// another holder of the same call releases (receivedtrees). A reached block that is not
// well-formed is left alone, as freeblock leaves it.
class ReceivedBlock {
public:
    ReceivedBlock() = default;
    explicit ReceivedBlock(LibraryValueBlock owned) : block(owned) {}
    ReceivedBlock(const ReceivedBlock&) = delete;
    ReceivedBlock& operator=(const ReceivedBlock&) = delete;
    ~ReceivedBlock();

    LibraryValueBlock get() const { return block; }
    // The slot an export fills; it starts as null.
    LibraryValueBlock& out() { return block; }

private:
    friend bool receivedtrees(std::initializer_list<ReceivedBlock*> received,
                              const SentTexts& sent);
    // Walks what is not seen yet, noting it as seen.
    void walkinto(std::unordered_set<const void*>& seen, const SentTexts& sent);
    // Where the root, a block without items, is the earlier holder's root or shares its text,
    // leaves both to the earlier one.
    void partfrom(const ReceivedBlock& earlier);

    LibraryValueBlock block = nullptr;
    bool walked = false;
    bool tree = true;
    // False where another holder of the call releases this root.
    bool ownsroot = true;
    // The root's kind once walked, -1 for none or a malformed one, and a string root's text.
    int32_t rootkind = -1;
    void* roottext = nullptr;
    // The blocks below the root that this holder releases, each once; only where the root
    // lists blocks.
    BlockList below;
};

// Walks the blocks the other side filled in for one call, all at once, before anything reads
// them: true when each is a tree (or null, or malformed) and no block or text is reached twice,
// within one or across them, nor any block this side marked as sent or text it noted as sent.
// Either way every holder then releases what it reached first, so each block goes once. A set of
// what was seen is made only where a block lists blocks.
bool receivedtrees(std::initializer_list<ReceivedBlock*> received, const SentTexts& sent);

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
