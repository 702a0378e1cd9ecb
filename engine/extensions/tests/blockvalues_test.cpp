// Value blocks: layout, the crossing of every kind of value, and malformed blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/extensions/blockvalues.h"
#include "engine/extensions/moduleblocks.h"
#include "engine/values/allocation.h"
#include "engine/values/factories.h"
#include "engine/values/vectorhandler.h"

namespace ostrel {
namespace {

// The value a block of the value reads back as, as text ("<empty>" for an empty pointer).
std::string roundtrip(const OstrelObjectPtr& value, int64_t moduleid = 0) {
    BlockHolder block(objecttoblock(value, moduleid));
    OstrelObjectPtr back = blocktoobject(block.get(), 0);
    return back ? back->toliteral() : "<empty>";
}

int32_t field32(LibraryValueBlock block, size_t offset) {
    int32_t value;
    std::memcpy(&value, static_cast<const char*>(block) + offset, sizeof(value));
    return value;
}

void setfield32(LibraryValueBlock block, size_t offset, int32_t value) {
    std::memcpy(static_cast<char*>(block) + offset, &value, sizeof(value));
}

TEST(BlockValuesTest, TextsCrossWithEveryByte) {
    const std::string texts[] = {"", "\xE9", std::string("a\0b", 3), "42", "x.ostrel"};
    for (const std::string& text : texts) {
        BlockHolder block(stringtoblock(text));
        ASSERT_NE(block.get(), nullptr);
        EXPECT_EQ(blockkind(block.get()), blockstring);
        std::string back = "stale";
        EXPECT_TRUE(readstringblock(back, block.get()));
        EXPECT_EQ(back, text);
    }
    // A byte above 0x7F is widened with its sign: 0xE9 travels as the unit 0xFFE9.
    BlockHolder block(stringtoblock("\xE9"));
    BlockList items;
    ASSERT_TRUE(blockitems(block.get(), items));
    EXPECT_TRUE(items.empty());  // the string is no child block
}

TEST(BlockValuesTest, NumbersComeBackAsInferredText) {
    BlockHolder block(objecttoblock(makelongobject(42), 5));
    EXPECT_EQ(blockkind(block.get()), blockstring);
    OstrelObjectPtr back = blocktoobject(block.get(), 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->gettypetag(), typetagnone);
    EXPECT_TRUE(back->islong());
    EXPECT_EQ(back->tostring(), "42");
}

TEST(BlockValuesTest, NullAndEmptyCrossDifferently) {
    // An empty pointer is written as a null block, which reads as a null value ...
    BlockHolder nullblock(objecttoblock(nullptr, 0));
    EXPECT_EQ(blockkind(nullblock.get()), blocknull);
    OstrelObjectPtr back = blocktoobject(nullblock.get(), 0);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isnull());
    // ... a null value as a null handle, which reads as an empty pointer.
    EXPECT_EQ(objecttoblock(makenullobject(), 0), nullptr);
    EXPECT_EQ(blocktoobject(nullptr, 0), nullptr);
}

TEST(BlockValuesTest, ContainersKeepTheirLayout) {
    OstrelObjectPtr vector = makestringvectorobject({"a", "b", "c"});
    BlockHolder vectorblock(objecttoblock(vector, 9));
    EXPECT_EQ(blockkind(vectorblock.get()), blockvector);
    BlockList items;
    ASSERT_TRUE(blockitems(vectorblock.get(), items));
    ASSERT_EQ(items.size(), 3u);
    std::vector<std::string> texts;
    EXPECT_TRUE(blocktostringlist(vectorblock.get(), texts));
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c"}));

    OstrelObjectPtr structure =
        makestructureobject({{"a", makelongobject(1)}, {"b", makestringobject("t", typetagnone)}});
    BlockHolder structureblock(objecttoblock(structure, 9));
    EXPECT_EQ(blockkind(structureblock.get()), blockstructure);
    BlockPairs pairs;
    ASSERT_TRUE(blockpairs(structureblock.get(), pairs));
    ASSERT_EQ(pairs.size(), 2u);
    std::string name;
    EXPECT_TRUE(readstringblock(name, pairs[0].first));
    EXPECT_EQ(name, "a");
    EXPECT_TRUE(readstringblock(name, pairs[1].first));
    EXPECT_EQ(name, "b");
}

TEST(BlockValuesTest, NestedValuesComeBackEqual) {
    OstrelObjectPtr inner = makevectorobject(
        {makenullobject(), makestringobject(std::string("x\0y", 3), typetagnone)}, false);
    OstrelObjectPtr value = makestructureobject(
        {{"list", inner}, {"n", makedoubleobject(2.5)}, {"s", makestructureobject({})}});
    EXPECT_EQ(roundtrip(value), value->toliteral());
    EXPECT_EQ(roundtrip(makevectorobject({}, false)), "[]");
}

TEST(BlockValuesTest, StructureNamesDecideTheWholeResult) {
    auto pair = [](LibraryValueBlock name, const char* value) {
        return std::make_pair(name, stringtoblock(value));
    };
    // A later pair of the same name replaces the earlier one.
    BlockHolder twice(newstructureblock(
        {pair(stringtoblock("k"), "first"), pair(stringtoblock("k"), "second")}, 0));
    EXPECT_EQ(blocktoobject(twice.get(), 0)->toliteral(), "{k: 'second'}");
    // A name that is empty or no string block spoils the whole structure.
    BlockHolder emptyname(newstructureblock({pair(stringtoblock(""), "v")}, 0));
    EXPECT_EQ(blocktoobject(emptyname.get(), 0), nullptr);
    BlockHolder vectorname(newstructureblock({pair(newvectorblock({}, 0), "v")}, 0));
    EXPECT_EQ(blocktoobject(vectorname.get(), 0), nullptr);
}

TEST(BlockValuesTest, MalformedBlocksReadAsAbsent) {
    BlockHolder block(newvectorblock({stringtoblock("a")}, 0));
    setfield32(block.get(), 0, 5);  // a kind above 4
    EXPECT_EQ(blockkind(block.get()), -1);
    EXPECT_EQ(blocktoobject(block.get(), 0), nullptr);
    setfield32(block.get(), 0, blockvector);
    setfield32(block.get(), 16, 2);  // more items than the block holds
    BlockList items;
    EXPECT_FALSE(blockitems(block.get(), items));
    EXPECT_EQ(blocktoobject(block.get(), 0), nullptr);
    setfield32(block.get(), 16, 1);
    EXPECT_EQ(blocktoobject(block.get(), 0)->toliteral(), "['a']");
    // A string block that claims a second item is refused too.
    BlockHolder text(stringtoblock("t"));
    setfield32(text.get(), 16, 2);
    std::string read;
    EXPECT_FALSE(readstringblock(read, text.get()));
    setfield32(text.get(), 16, 1);
}

TEST(BlockValuesTest, HeaderFieldsSitWhereModulesReadThem) {
    BlockHolder block(newobjectblock(int64_t{0x123456789}, -7));
    EXPECT_EQ(field32(block.get(), 0), blockobject);
    EXPECT_EQ(field32(block.get(), 16), 1);
    EXPECT_EQ(blockmoduleid(block.get()), -7);
    // Ids keep all 64 bits, also when the low word is 0.
    EXPECT_EQ(blockobjectid(block.get()), int64_t{0x123456789});
    BlockHolder high(newobjectblock(int64_t{1} << 32, 3));
    EXPECT_EQ(blockobjectid(high.get()), int64_t{1} << 32);
    EXPECT_EQ(newobjectblock(0, 3), nullptr);
}

TEST(BlockValuesTest, PositionCrossesAsFourTexts) {
    ScriptPosition position;
    position.filename = "x.ostrel";
    position.line = 3;
    position.column = 7;
    position.charpos = 40;
    BlockHolder block(positiontoblock(&position));
    EXPECT_EQ(blocktoobject(block.get(), 0)->toliteral(),
              "{charpos: 40, columnnr: 7, filename: 'x.ostrel', linenr: 3}");
    ScriptPosition back;
    blocktoposition(block.get(), back);
    EXPECT_EQ(back.filename, "x.ostrel");
    EXPECT_EQ(back.line, 3);
    EXPECT_EQ(back.column, 7);
    EXPECT_EQ(back.charpos, 40);
    EXPECT_EQ(positiontoblock(nullptr), nullptr);

    // A member that does not read as its type leaves the field as it was.
    BlockHolder partial(newstructureblock({{stringtoblock("linenr"), stringtoblock("x")},
                                           {stringtoblock("charpos"), stringtoblock("9")}},
                                          0));
    ScriptPosition defaults;
    blocktoposition(partial.get(), defaults);
    EXPECT_EQ(defaults.line, 1);
    EXPECT_EQ(defaults.charpos, 9);
}

TEST(BlockValuesTest, ArgumentsAreAVectorOfIdZero) {
    BlockHolder block(argumentstoblock({makelongobject(1), nullptr}, 12));
    EXPECT_EQ(blockkind(block.get()), blockvector);
    BlockList items;
    ASSERT_TRUE(blockitems(block.get(), items));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(blockkind(items[1]), blocknull);
}

TEST(BlockValuesTest, OwnObjectsComeBackAsTheSameHandler) {
    // A live value of this side leaves as a handle only when an id is asked for, which is what a
    // module does with its own id.
    const int64_t savedid = theallocation.moduleid;
    theallocation.moduleid = 77;
    {
        auto handler = std::make_shared<OstrelObjectVectorHandler>();
        BlockHolder block(handlertoobjectblock(handler, 77));
        OstrelObjectPtr back = blocktoobject(block.get(), 0);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getdatahandler(), handler);
        forgetdatahandler(datahandlerid(handler.get()));
        EXPECT_EQ(theallocation.rememberedhandlers.count(datahandlerid(handler.get())), 0u);
    }
    theallocation.moduleid = savedid;
    // The program remembers nothing, so an object block of its own id names nothing.
    BlockHolder unknown(newobjectblock(12345, 0));
    EXPECT_EQ(blocktoobject(unknown.get(), 0), nullptr);
}

TEST(BlockValuesTest, HandlersHandedOutTwiceStayUntilTheLastRelease) {
    auto handler = std::make_shared<OstrelObjectVectorHandler>();
    const int64_t id = datahandlerid(handler.get());
    rememberdatahandler(handler);
    rememberdatahandler(handler);
    forgetdatahandler(id);
    EXPECT_EQ(getremembereddatahandler(id), handler);
    forgetdatahandler(id);
    EXPECT_EQ(theallocation.rememberedhandlers.count(id), 0u);
    forgetdatahandler(id);  // an id no longer remembered is ignored
}

TEST(BlockValuesTest, ACycleIsRefusedNotFollowed) {
    OstrelObjectPtr vector = makevectorobject({}, false);
    std::string error;
    ASSERT_TRUE(vector->pushvectorelement(vector, true, error));
    BlockHolder block(objecttoblock(vector, 0));
    EXPECT_EQ(blockkind(block.get()), blockvector);
    OstrelObjectPtr none;
    vector->popvectorelement(none, error);
}

}  // namespace
}  // namespace ostrel
