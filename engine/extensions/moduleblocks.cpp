// Value-block memory and layout: writing, checked reading and freeing of block trees.
#include "engine/extensions/moduleblocks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "utility/escapes.h"

namespace ostrel {

namespace {

// The hidden prefix in front of every block: a mark that tells a block from other memory that
// happens to be passed as one, and the allocated size of the block behind it.
struct BlockPrefix {
    uint64_t mark;
    uint64_t size;
};

constexpr uint64_t blockmark = 0x6f7374726c626c6bULL;
// The mark of a block this side wrote and handed over, once the call is over: the readers and
// a received block's release take it for no block, so that what the other side hands back of it
// is left for the holder that owns it.
constexpr uint64_t sentmark = 0x6f7374726c73656eULL;
constexpr size_t kindoffset = 0;
constexpr size_t moduleidoffset = 8;
constexpr size_t countoffset = 16;
constexpr size_t headersize = 20;
constexpr size_t itemsize = sizeof(uint64_t);
constexpr uint32_t maximumcount = (std::numeric_limits<uint32_t>::max() - headersize) / itemsize;

unsigned char* bytesof(LibraryValueBlock block) {
    return static_cast<unsigned char*>(block);
}

template <class T>
T readfield(const unsigned char* bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}

template <class T>
void writefield(unsigned char* bytes, size_t offset, T value) {
    std::memcpy(bytes + offset, &value, sizeof(T));
}

LibraryValueBlock allocateblock(int32_t kind, int64_t moduleid, size_t count) {
    if (count > maximumcount) return nullptr;
    const size_t size = headersize + count * itemsize;
    auto* memory = static_cast<unsigned char*>(std::malloc(sizeof(BlockPrefix) + size));
    if (memory == nullptr) return nullptr;
    const BlockPrefix prefix{blockmark, size};
    std::memcpy(memory, &prefix, sizeof(prefix));
    unsigned char* bytes = memory + sizeof(BlockPrefix);
    writefield<int32_t>(bytes, kindoffset, kind);
    writefield<int64_t>(bytes, moduleidoffset, moduleid);
    writefield<uint32_t>(bytes, countoffset, static_cast<uint32_t>(count));
    return bytes;
}

void writeitem(LibraryValueBlock block, size_t index, uint64_t item) {
    writefield<uint64_t>(bytesof(block), headersize + index * itemsize, item);
}

uint64_t blockaddress(LibraryValueBlock block) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(block));
}

LibraryValueBlock addressblock(uint64_t item) {
    return reinterpret_cast<LibraryValueBlock>(static_cast<uintptr_t>(item));
}

// The header of a well-formed block: its prefix carries the mark and a size that holds the
// header and all of its items, and its kind is one of the five.
struct BlockView {
    int32_t kind = -1;
    int64_t moduleid = 0;
    uint32_t count = 0;
    const unsigned char* bytes = nullptr;

    uint64_t item(uint32_t index) const {
        return readfield<uint64_t>(bytes, headersize + index * itemsize);
    }
};

BlockPrefix prefixof(LibraryValueBlock block) {
    BlockPrefix prefix;
    std::memcpy(&prefix, bytesof(block) - sizeof(BlockPrefix), sizeof(prefix));
    return prefix;
}

bool issent(LibraryValueBlock block) {
    return block != nullptr && prefixof(block).mark == sentmark;
}

// A well-formed block; one marked as sent only where its owner frees it (sentalso).
bool viewblock(LibraryValueBlock block, BlockView& view, bool sentalso = false) {
    if (block == nullptr) return false;
    const BlockPrefix prefix = prefixof(block);
    if (prefix.mark != blockmark && (!sentalso || prefix.mark != sentmark)) return false;
    if (prefix.size < headersize) return false;
    const unsigned char* bytes = bytesof(block);
    const auto kind = readfield<int32_t>(bytes, kindoffset);
    const auto count = readfield<uint32_t>(bytes, countoffset);
    if (kind < blocknull || kind > blockobject) return false;
    if ((prefix.size - headersize) / itemsize < count) return false;
    if ((kind == blockstring || kind == blockobject) && count != 1) return false;
    view = {kind, readfield<int64_t>(bytes, moduleidoffset), count, bytes};
    return true;
}

bool hasitemblocks(const BlockView& view) {
    return view.kind != blockstring && view.kind != blockobject && view.count > 0;
}

void* textaddress(const BlockView& view) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(view.item(0)));
}

// Frees the block and its text, not the blocks it lists.
void freeblockalone(LibraryValueBlock block, const BlockView& view) {
    if (view.kind == blockstring)
        vivuzaderez::freebstring(static_cast<char16_t*>(textaddress(view)));
    std::free(bytesof(block) - sizeof(BlockPrefix));
}

// Notes a block not seen before, and a string block's text, as seen; false when the text was
// seen already or is one this side sent: the block then forgets it, as it goes with the block
// that had it first.
bool seeonce(std::unordered_set<const void*>& seen, const SentTexts& sent, LibraryValueBlock block,
             const BlockView& view) {
    seen.insert(block);
    if (view.kind != blockstring) return true;
    const void* text = textaddress(view);
    if (text == nullptr || (!sent.contains(text) && seen.insert(text).second)) return true;
    writeitem(block, 0, 0);
    return false;
}

// A received string block's text; null where it has none or where the text is one this side
// sent: the block then forgets it, as it goes with the block that was sent, and the answer is
// no tree.
void* receivedtext(LibraryValueBlock block, const BlockView& view, const SentTexts& sent,
                   bool& tree) {
    void* text = textaddress(view);
    if (!sent.contains(text)) return text;
    writeitem(block, 0, 0);
    tree = false;
    return nullptr;
}

// Every well-formed block reached from the root's items and not seen before, each once, into
// below; false when a block or a text is reached twice or a sent block is reached at all.
// Iterative, so that a chain of any length takes no stack.
bool walkbelow(LibraryValueBlock root, std::unordered_set<const void*>& seen, const SentTexts& sent,
               BlockList& below) {
    bool tree = true;
    BlockList pending{root};
    while (!pending.empty()) {
        BlockView view;
        viewblock(pending.back(), view);
        pending.pop_back();
        for (uint32_t i = 0; i < view.count; ++i) {
            LibraryValueBlock child = addressblock(view.item(i));
            BlockView childview;
            if (!viewblock(child, childview)) {
                if (issent(child)) tree = false;
                continue;
            }
            if (seen.contains(child)) {
                tree = false;
                continue;
            }
            if (!seeonce(seen, sent, child, childview)) tree = false;
            below.push_back(child);
            if (hasitemblocks(childview)) pending.push_back(child);
        }
    }
    return tree;
}

}  // namespace

LibraryValueBlock newnullblock() {
    return allocateblock(blocknull, 0, 0);
}

LibraryValueBlock bstrtoblock(char16_t* bstr) {
    if (bstr == nullptr) return nullptr;
    LibraryValueBlock block = allocateblock(blockstring, 0, 1);
    if (block != nullptr) writeitem(block, 0, reinterpret_cast<uintptr_t>(bstr));
    return block;
}

LibraryValueBlock stringtoblock(const std::string& text) {
    char16_t* bstr = nullptr;
    if (!vivuzaderez::converttobstring(&bstr, text)) return nullptr;
    LibraryValueBlock block = bstrtoblock(bstr);
    if (block == nullptr) vivuzaderez::freebstring(bstr);
    return block;
}

LibraryValueBlock newvectorblock(const BlockList& children, int64_t moduleid) {
    LibraryValueBlock block = allocateblock(blockvector, moduleid, children.size());
    if (block == nullptr) return nullptr;
    for (size_t i = 0; i < children.size(); ++i) writeitem(block, i, blockaddress(children[i]));
    return block;
}

LibraryValueBlock newstructureblock(const BlockPairs& pairs, int64_t moduleid) {
    if (pairs.size() > maximumcount / 2) return nullptr;
    LibraryValueBlock block = allocateblock(blockstructure, moduleid, pairs.size() * 2);
    if (block == nullptr) return nullptr;
    for (size_t i = 0; i < pairs.size(); ++i) {
        writeitem(block, 2 * i, blockaddress(pairs[i].first));
        writeitem(block, 2 * i + 1, blockaddress(pairs[i].second));
    }
    return block;
}

LibraryValueBlock newobjectblock(int64_t objectid, int64_t moduleid) {
    if (objectid == 0) return nullptr;
    LibraryValueBlock block = allocateblock(blockobject, moduleid, 1);
    if (block != nullptr) writeitem(block, 0, static_cast<uint64_t>(objectid));
    return block;
}

LibraryValueBlock stringlisttoblock(const std::vector<std::string>& texts) {
    BlockListHolder children;
    for (const std::string& text : texts) children.blocks.push_back(stringtoblock(text));
    LibraryValueBlock block = newvectorblock(children.blocks, 0);
    if (block != nullptr) children.blocks.clear();
    return block;
}

int32_t blockkind(LibraryValueBlock block) {
    BlockView view;
    return viewblock(block, view) ? view.kind : -1;
}

bool readstringblock(std::string& text, LibraryValueBlock block) {
    text.clear();
    BlockView view;
    if (!viewblock(block, view) || view.kind != blockstring) return false;
    return vivuzaderez::convertfrombstring(static_cast<const char16_t*>(textaddress(view)), text);
}

bool blocktostring(LibraryValueBlock block, std::string& text) {
    return readstringblock(text, block);
}

int64_t blockmoduleid(LibraryValueBlock block) {
    BlockView view;
    if (!viewblock(block, view) || view.kind != blockobject) return 0;
    return view.moduleid;
}

int64_t blockobjectid(LibraryValueBlock block) {
    BlockView view;
    if (!viewblock(block, view) || view.kind != blockobject) return 0;
    return static_cast<int64_t>(view.item(0));
}

bool blockitems(LibraryValueBlock block, BlockList& items) {
    items.clear();
    BlockView view;
    if (!viewblock(block, view)) return false;
    // A string or object block's item is no block; reading it as one would take it as memory.
    if (view.kind == blockstring || view.kind == blockobject) return true;
    items.reserve(view.count);
    for (uint32_t i = 0; i < view.count; ++i) items.push_back(addressblock(view.item(i)));
    return true;
}

bool blockpairs(LibraryValueBlock block, BlockPairs& pairs) {
    pairs.clear();
    BlockList items;
    if (!blockitems(block, items)) return false;
    pairs.reserve(items.size() / 2);
    for (size_t i = 0; i + 1 < items.size(); i += 2) pairs.emplace_back(items[i], items[i + 1]);
    return true;
}

bool blocktostringlist(LibraryValueBlock block, std::vector<std::string>& texts) {
    texts.clear();
    BlockList items;
    if (!blockitems(block, items)) return false;
    for (LibraryValueBlock item : items) {
        std::string text;
        if (!readstringblock(text, item)) return false;
        texts.push_back(std::move(text));
    }
    return true;
}

void freeblock(LibraryValueBlock block) {
    BlockView view;
    if (!viewblock(block, view, true)) return;
    if (hasitemblocks(view)) {
        for (uint32_t i = 0; i < view.count; ++i) freeblock(addressblock(view.item(i)));
    }
    freeblockalone(block, view);
}

void releaseblock(LibraryValueBlock& holder) {
    LibraryValueBlock block = holder;
    holder = nullptr;
    freeblock(block);
}

void SentTexts::notemany(const void* text) noexcept {
    try {
        if (many.empty()) many.assign(few.begin(), few.end());
        many.push_back(text);
        ++count;
    } catch (...) {
        lost = true;
        filter = ~uint64_t{0};
    }
}

void SentTexts::sortmany() noexcept {
    std::sort(many.begin(), many.end());
}

bool SentTexts::search(const void* text) const {
    if (text == nullptr) return false;
    // Where memory ran out for the list, any text may be one sent: it is left to its sender,
    // a text kept rather than one freed twice.
    if (lost) return true;
    if (!many.empty()) return std::binary_search(many.begin(), many.end(), text);
    return std::find(few.begin(), few.begin() + count, text) != few.begin() + count;
}

// Walks only what this side wrote, so it trusts the layout beyond the mark and the size: every
// module call marks its name, arguments and position, and the walk must cost next to nothing.
void marksent(LibraryValueBlock block, SentTexts& texts) noexcept {
    if (block == nullptr) return;
    BlockPrefix prefix = prefixof(block);
    if (prefix.mark != blockmark || prefix.size < headersize) return;
    prefix.mark = sentmark;
    std::memcpy(bytesof(block) - sizeof(BlockPrefix), &prefix.mark, sizeof(prefix.mark));
    const auto kind = readfield<int32_t>(bytesof(block), kindoffset);
    if (kind == blockstring && prefix.size >= headersize + itemsize) {
        const void* text = addressblock(readfield<uint64_t>(bytesof(block), headersize));
        if (text != nullptr) texts.note(text);
        return;
    }
    if (kind == blockobject) return;
    const uint32_t count = std::min<uint64_t>(readfield<uint32_t>(bytesof(block), countoffset),
                                              (prefix.size - headersize) / itemsize);
    for (uint32_t i = 0; i < count; ++i) {
        marksent(addressblock(readfield<uint64_t>(bytesof(block), headersize + i * itemsize)),
                 texts);
    }
}

bool receivedtrees(std::initializer_list<ReceivedBlock*> received, const SentTexts& sent) {
    bool anyitems = false;
    for (ReceivedBlock* holder : received) {
        holder->walked = true;
        BlockView view;
        if (viewblock(holder->block, view)) {
            holder->rootkind = view.kind;
            if (view.kind == blockstring) {
                holder->roottext = receivedtext(holder->block, view, sent, holder->tree);
            }
            anyitems = anyitems || hasitemblocks(view);
        } else if (issent(holder->block)) {
            holder->tree = false;
        }
    }
    if (anyitems) {
        std::unordered_set<const void*> seen;
        for (ReceivedBlock* holder : received) holder->walkinto(seen, sent);
    } else {
        // The usual answer, texts and no lists, is told apart without a set of what was seen.
        for (auto later = received.begin(); later != received.end(); ++later) {
            for (auto earlier = received.begin(); earlier != later; ++earlier) {
                (*later)->partfrom(**earlier);
            }
        }
    }
    bool trees = true;
    for (ReceivedBlock* holder : received) trees = trees && holder->tree;
    return trees;
}

void ReceivedBlock::walkinto(std::unordered_set<const void*>& seen, const SentTexts& sent) {
    BlockView view;
    if (!viewblock(block, view)) return;
    if (seen.contains(block)) {
        ownsroot = false;
        tree = false;
        return;
    }
    if (!seeonce(seen, sent, block, view)) {
        roottext = nullptr;
        tree = false;
    }
    if (hasitemblocks(view) && !walkbelow(block, seen, sent, below)) tree = false;
}

void ReceivedBlock::partfrom(const ReceivedBlock& earlier) {
    if (!ownsroot || rootkind < 0 || earlier.rootkind < 0) return;
    if (block == earlier.block) {
        ownsroot = false;
    } else if (roottext != nullptr && roottext == earlier.roottext) {
        writeitem(block, 0, 0);
        roottext = nullptr;
    } else {
        return;
    }
    tree = false;
}

ReceivedBlock::~ReceivedBlock() {
    if (!walked) receivedtrees({this}, SentTexts());
    for (LibraryValueBlock child : below) {
        BlockView childview;
        viewblock(child, childview);
        freeblockalone(child, childview);
    }
    if (!ownsroot || rootkind < 0) return;
    vivuzaderez::freebstring(static_cast<char16_t*>(roottext));
    std::free(bytesof(block) - sizeof(BlockPrefix));
}

BlockListHolder::~BlockListHolder() {
    for (LibraryValueBlock block : blocks) freeblock(block);
}

}  // namespace ostrel
