// The serialiser and deserialiser of the module value exchange.
#include "engine/extensions/blockvalues.h"

#include <string>
#include <vector>

#include "engine/extensions/libraryproxy.h"
#include "engine/values/allocation.h"
#include "engine/values/factories.h"
#include "engine/values/nesting.h"
#include "utility/numbertext.h"

namespace ostrel {

namespace {

// Converts values to library blocks and back so that they can cross between modules. Writing
// starts in objecttoblock, which recurses through vectortoblock and structuretoblock; reading
// starts in blocktoobject and recurses through readobject and readchild with a growing depth.
// Plain values travel as text and containers as copies, while live objects can travel as an object
// id paired with a module id. Handlers sent out that way are remembered, so that readmoduleobject
// can find the same one when the block returns. Script positions use the same structure blocks,
// with their numbers written as text.
LibraryValueBlock vectortoblock(const OstrelObject& value, int64_t moduleid) {
    OstrelNestingGuard guard(value.getdatahandler().get());
    if (!guard.entered()) return nullptr;
    int64_t size = 0;
    OstrelObjectList elements;
    std::string error;
    if (!value.vectorsize(size, error) || !value.getvectorelements(elements, error)) {
        return nullptr;
    }
    BlockListHolder children;
    for (const OstrelObjectPtr& element : elements) {
        children.blocks.push_back(objecttoblock(element, moduleid));
    }
    LibraryValueBlock block = newvectorblock(children.blocks, moduleid);
    if (block != nullptr) children.blocks.clear();
    return block;
}

LibraryValueBlock structuretoblock(const OstrelObject& value, int64_t moduleid) {
    // The guard stays in place while the members are written, so it covers the whole recursion
    // below this structure; if it is not entered, the recursion stops here with a null block.
    OstrelNestingGuard guard(value.getdatahandler().get());
    if (!guard.entered()) return nullptr;
    std::vector<std::string> names;
    std::string error;
    if (!value.getstructurefields(names, error)) return nullptr;
    // written holds each block until the structure exists, so the early return in the loop leaves
    // none without a holder. pairs merely refers to the same blocks.
    BlockListHolder written;
    BlockPairs pairs;
    for (const std::string& name : names) {
        OstrelObjectPtr member;
        if (!value.getstructuremember(name, member, error)) return nullptr;
        LibraryValueBlock nameblock = stringtoblock(name);
        written.blocks.push_back(nameblock);
        LibraryValueBlock valueblock = objecttoblock(member, moduleid);
        written.blocks.push_back(valueblock);
        pairs.emplace_back(nameblock, valueblock);
    }
    LibraryValueBlock block = newstructureblock(pairs, moduleid);
    // The new block has taken over the names and values, so the holder must let go of them; after
    // a failure it keeps them.
    if (block != nullptr) written.blocks.clear();
    return block;
}

OstrelObjectPtr readobject(LibraryValueBlock block, int depth, int64_t giver);

// An element or member: a null value is written as a null handle, which comes back as a null
// value here so that containers holding one cross whole.
OstrelObjectPtr readchild(LibraryValueBlock block, int depth, int64_t giver) {
    // Depth grows only here: a top-level vector is read at 0, its elements at 1. Since a failed
    // read also becomes a null value, an unreadable element keeps its slot and its siblings keep
    // their indexes.
    OstrelObjectPtr value = readobject(block, depth + 1, giver);
    return value ? value : makenullobject();
}

OstrelObjectPtr readvector(LibraryValueBlock block, int depth, int64_t giver) {
    BlockList items;
    if (!blockitems(block, items)) return nullptr;
    OstrelObjectList elements;
    elements.reserve(items.size());
    for (LibraryValueBlock item : items) elements.push_back(readchild(item, depth, giver));
    return makevectorobject(elements, true);
}

OstrelObjectPtr readstructure(LibraryValueBlock block, int depth, int64_t giver) {
    BlockPairs pairs;
    if (!blockpairs(block, pairs)) return nullptr;
    OstrelObjectMap members;
    for (const auto& [nameblock, valueblock] : pairs) {
        std::string name;
        // One unreadable or empty name rejects the whole structure, whereas an unreadable value
        // only turns into a null member.
        if (!readstringblock(name, nameblock) || name.empty()) return nullptr;
        // With a repeated name the last pair wins: x=1 followed by x=2 gives a single member x
        // holding 2.
        members.insert_or_assign(std::move(name), readchild(valueblock, depth, giver));
    }
    return makestructureobject(members);
}

OstrelObjectPtr readmoduleobject(LibraryValueBlock block, int64_t giver) {
    const int64_t moduleid = blockmoduleid(block);
    const int64_t objectid = blockobjectid(block);
    // An object of this module is resolved to its remembered handler instead of being wrapped in a
    // proxy to itself.
    if (moduleid == theallocation.moduleid) {
        return makeobjectfromhandler(getremembereddatahandler(objectid));
    }
    // The last argument tells whether the object belongs to a module other than the giver: a block
    // from module 7 naming module 9 passes true, one naming module 7 passes false.
    return makeobjectfromhandler(makelibraryproxy(objectid, moduleid, moduleid != giver));
}

OstrelObjectPtr readobject(LibraryValueBlock block, int depth, int64_t giver) {
    if (block == nullptr) return nullptr;
    const int32_t kind = blockkind(block);
    // Vectors and structures alike nest no deeper than values may, so that what is read can be
    // copied as any value: a container below that depth reads as absent.
    if ((kind == blockvector || kind == blockstructure) && depth >= maxvaluenesting) {
        return nullptr;
    }
    switch (kind) {
    case blocknull: return makenullobject();
    case blockstring: {
        std::string text;
        readstringblock(text, block);
        // No type tag crosses with the text, so a number written by objecttoblock comes back as an
        // untagged string.
        return makestringobject(std::move(text), typetagnone);
    }
    case blockvector: return readvector(block, depth, giver);
    case blockstructure: return readstructure(block, depth, giver);
    case blockobject: return readmoduleobject(block, giver);
    default: return nullptr;
    }
}

}  // namespace

LibraryValueBlock handlertoobjectblock(const OstrelDataHandlerPtr& handler, int64_t moduleid) {
    if (!handler) return nullptr;
    LibraryValueBlock block = newobjectblock(datahandlerid(handler.get()), moduleid);
    // Remembering waits until the block exists, so a failed block registers nothing. The id in the
    // block is the key for finding the handler later.
    if (block != nullptr) rememberdatahandler(handler);
    return block;
}

LibraryValueBlock objecttoblock(const OstrelObjectPtr& value, int64_t moduleid) {
    if (!value) return newnullblock();
    if (value->islive()) {
        const OstrelDataHandlerPtr& handler = value->getdatahandler();
        // A proxy is sent under the ids of the module that owns the object, not under moduleid.
        // That module then recognises its own object, and no proxy is stacked on another.
        if (const auto* proxy = dynamic_cast<const OstrelLibraryDataHandler*>(handler.get())) {
            return newobjectblock(proxy->getobjectid(), proxy->getmodulehandle());
        }
        // With moduleid 0 a live object is not sent by reference but falls through to the switch,
        // where its kind decides whether it can be copied.
        if (moduleid != 0) return handlertoobjectblock(handler, moduleid);
    }
    switch (value->getkind()) {
    case kindsimple: return stringtoblock(value->tostring());
    case kindvector: return vectortoblock(*value, moduleid);
    case kindstructure: return structuretoblock(*value, moduleid);
    default: return nullptr;
    }
}

LibraryValueBlock argumentstoblock(const OstrelObjectList& arguments, int64_t moduleid) {
    BlockListHolder children;
    for (const OstrelObjectPtr& argument : arguments) {
        children.blocks.push_back(objecttoblock(argument, moduleid));
    }
    // The argument vector itself carries module id 0, while its elements were written with the
    // caller's moduleid. An empty list still produces a vector block.
    LibraryValueBlock block = newvectorblock(children.blocks, 0);
    if (block != nullptr) children.blocks.clear();
    return block;
}

LibraryValueBlock positiontoblock(const ScriptPosition* position) {
    if (position == nullptr) return nullptr;
    const std::pair<const char*, std::string> members[] = {
        {"filename", position->filename},
        {"linenr", vivuzaderez::val2str(position->line)},
        {"columnnr", vivuzaderez::val2str(position->column)},
        {"charpos", vivuzaderez::val2str(position->charpos)},
    };
    BlockListHolder written;
    BlockPairs pairs;
    for (const auto& [name, text] : members) {
        LibraryValueBlock nameblock = stringtoblock(name);
        written.blocks.push_back(nameblock);
        LibraryValueBlock valueblock = stringtoblock(text);
        written.blocks.push_back(valueblock);
        pairs.emplace_back(nameblock, valueblock);
    }
    LibraryValueBlock block = newstructureblock(pairs, 0);
    if (block != nullptr) written.blocks.clear();
    return block;
}

// Updates the position in place: fields whose names are missing or whose values are unusable keep
// what they held, and unknown names are skipped.
void blocktoposition(LibraryValueBlock block, ScriptPosition& position) {
    if (blockkind(block) != blockstructure) return;
    BlockPairs pairs;
    blockpairs(block, pairs);
    for (const auto& [nameblock, valueblock] : pairs) {
        std::string name;
        std::string text;
        if (!readstringblock(name, nameblock) || !readstringblock(text, valueblock)) continue;
        int64_t number = 0;
        // The range test protects the casts below: 2147483648 parses as a 64-bit number but is
        // refused here, so the old value stays instead of a wrapped one.
        const bool isnumber =
            vivuzaderez::parseint64(text, number) && number >= INT32_MIN && number <= INT32_MAX;
        if (name == "filename") {
            position.filename = text;
        } else if (isnumber && name == "linenr") {
            position.line = static_cast<int32_t>(number);
        } else if (isnumber && name == "columnnr") {
            position.column = static_cast<int32_t>(number);
        } else if (isnumber && name == "charpos") {
            position.charpos = static_cast<int32_t>(number);
        }
    }
}

OstrelObjectPtr blocktoobject(LibraryValueBlock block, int64_t giver) {
    // The outermost value counts as depth 0. Unlike a child, it is returned as a null pointer when
    // it cannot be read.
    return readobject(block, 0, giver);
}

}  // namespace ostrel
