// The built test module ostreltestlibrary.so, end to end: its dynamic symbol table, its exports
// called directly with blocks made by hand, and a script that loads it into a context.
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/extensions/tests/openedmodule.h"
#include "engine/values/factories.h"
#include "platform/tests/scratchfolder.h"
#include "platform/trustedfile.h"

namespace ostrel {
namespace {

using testing::blocktext;
using testing::LoadingContext;
using testing::OpenedModule;
using testing::runtestscript;

const std::string modulepath = OSTREL_TESTLIBRARY;

// The names of the defined symbols in the file's dynamic symbol table.
std::set<std::string> exportednames(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    std::set<std::string> names;
    if (bytes.size() < sizeof(Elf64_Ehdr)) return names;
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(bytes.data());
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(bytes.data() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNSYM) continue;
        const Elf64_Shdr& strings = sections[sections[i].sh_link];
        const auto* symbols =
            reinterpret_cast<const Elf64_Sym*>(bytes.data() + sections[i].sh_offset);
        const size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        for (size_t s = 0; s < count; ++s) {
            if (symbols[s].st_shndx == SHN_UNDEF) continue;
            names.insert(bytes.data() + strings.sh_offset + symbols[s].st_name);
        }
    }
    return names;
}

TEST(TestLibraryModule, ExportsOnlyTheInterface) {
    const std::set<std::string> expected = {"module_init",
                                            "module_exit",
                                            "existslivevariable",
                                            "livevariable_create",
                                            "existsconstant",
                                            "getconstantvalue",
                                            "finduserfunction",
                                            "calluserfunction",
                                            "getsummary",
                                            "unittests",
                                            "datahandler_destroy",
                                            "datahandler_copyreference",
                                            "datahandler_debuginfo",
                                            "datahandler_tostring",
                                            "datahandler_duplicate",
                                            "datahandler_castrvalue",
                                            "datahandler_isstring",
                                            "datahandler_getstring",
                                            "datahandler_setstring",
                                            "datahandler_isstructure",
                                            "datahandler_accessstructuremember",
                                            "datahandler_getstructuremember",
                                            "datahandler_getstructurefields",
                                            "datahandler_insertstructuremember",
                                            "datahandler_removestructuremember",
                                            "datahandler_isvector",
                                            "datahandler_vectorsize",
                                            "datahandler_accessvectorelement",
                                            "datahandler_pushvectorelement",
                                            "datahandler_getvectorelement",
                                            "datahandler_removevectorelements",
                                            "datahandler_popvectorelement"};
    EXPECT_EQ(exportednames(modulepath), expected);
}

// The module opened by the test itself; its exports are called as the program calls them.
class ModuleExportsTest : public ::testing::Test {
protected:
    // The users list as the module hands it out; the test releases it.
    int64_t users() {
        BlockHolder name(stringtoblock("users"));
        BlockHolder object(MODULE_EXPORT(livevariable_create)(name.get()));
        EXPECT_EQ(blockmoduleid(object.get()), moduleid);
        return blockobjectid(object.get());
    }

    const int64_t moduleid = 0x5150;
    OpenedModule module{modulepath};
};

TEST_F(ModuleExportsTest, LibraryExports) {
    ASSERT_NE(module.handle, nullptr) << dlerror();
    ASSERT_TRUE(MODULE_EXPORT(module_init)(moduleid));

    BlockHolder constantname(stringtoblock("MYLIBCONSTANT"));
    BlockHolder constant;
    EXPECT_TRUE(MODULE_EXPORT(getconstantvalue)(constantname.get(), constant.out()));
    EXPECT_EQ(blocktext(constant.get()), "my lib value");

    BlockHolder functionname(stringtoblock("multiply"));
    BlockHolder prototype;
    EXPECT_TRUE(MODULE_EXPORT(finduserfunction)(functionname.get(), 3, prototype.out()));
    EXPECT_EQ(blocktext(prototype.get()), "multiply(a,b,...)");
    BlockHolder none;
    EXPECT_FALSE(MODULE_EXPORT(finduserfunction)(nullptr, 0, none.out()));
    EXPECT_EQ(none.get(), nullptr);

    // sum over the texts of its arguments.
    BlockHolder sum(stringtoblock("sum"));
    BlockHolder arguments(argumentstoblock(
        {makestringobject("1", typetagnone), makestringobject("2.5", typetagnone)}, 0));
    BlockHolder result;
    BlockHolder error;
    EXPECT_TRUE(MODULE_EXPORT(calluserfunction)(sum.get(), arguments.get(), result.out(),
                                                error.out(), nullptr));
    EXPECT_EQ(blocktext(result.get()), "3.500000");
    EXPECT_EQ(blocktext(error.get()), "");  // an empty error still comes as a text block

    BlockHolder badarguments(argumentstoblock({makestringobject("six", typetagnone)}, 0));
    BlockHolder noresult;
    BlockHolder failure;
    EXPECT_FALSE(MODULE_EXPORT(calluserfunction)(sum.get(), badarguments.get(), noresult.out(),
                                                 failure.out(), nullptr));
    EXPECT_EQ(blocktext(failure.get()), "double value expected");

    // A name that is no text and a missing argument list end the call before the library.
    BlockHolder vectorname(newvectorblock({}, 0));
    BlockHolder untouched;
    BlockHolder untouchederror;
    EXPECT_FALSE(MODULE_EXPORT(calluserfunction)(vectorname.get(), arguments.get(), untouched.out(),
                                                 untouchederror.out(), nullptr));
    EXPECT_FALSE(MODULE_EXPORT(calluserfunction)(sum.get(), nullptr, untouched.out(),
                                                 untouchederror.out(), nullptr));
    EXPECT_EQ(untouched.get(), nullptr);
    EXPECT_EQ(untouchederror.get(), nullptr);

    // After module_exit the next export works on a fresh library object.
    MODULE_EXPORT(module_exit)();
    BlockHolder summary(MODULE_EXPORT(getsummary)());
    EXPECT_NE(blocktext(summary.get()).find("newuser()"), std::string::npos);
}

TEST_F(ModuleExportsTest, ObjectsAreNamedByIdsTheModuleHandedOut) {
    ASSERT_NE(module.handle, nullptr) << dlerror();
    ASSERT_TRUE(MODULE_EXPORT(module_init)(moduleid));
    const int64_t list = users();
    ASSERT_NE(list, 0);
    int64_t size = 0;
    BlockHolder error;
    EXPECT_TRUE(MODULE_EXPORT(datahandler_vectorsize)(list, size, error.out()));
    EXPECT_EQ(size, 3);

    BlockHolder person;
    BlockHolder elementerror;
    ASSERT_TRUE(
        MODULE_EXPORT(datahandler_getvectorelement)(list, 0, person.out(), elementerror.out()));
    ASSERT_EQ(blockkind(person.get()), blockobject);
    const int64_t record = blockobjectid(person.get());
    BlockHolder name(stringtoblock("name"));
    BlockHolder field;
    BlockHolder fielderror;
    ASSERT_TRUE(MODULE_EXPORT(datahandler_getstructuremember)(record, name.get(), field.out(),
                                                              fielderror.out()));
    BlockHolder fieldtext;
    BlockHolder texterror;
    EXPECT_TRUE(MODULE_EXPORT(datahandler_getstring)(blockobjectid(field.get()), fieldtext.out(),
                                                     texterror.out()));
    EXPECT_EQ(blocktext(fieldtext.get()), "muerbel");
    // A text with zero bytes goes in and comes back whole.
    const std::string zeros("a\0b\0", 4);
    BlockHolder newname(stringtoblock(zeros));
    BlockHolder seterror;
    EXPECT_TRUE(MODULE_EXPORT(datahandler_setstring)(blockobjectid(field.get()), newname.get(),
                                                     seterror.out()));
    BlockHolder readback;
    BlockHolder readerror;
    EXPECT_TRUE(MODULE_EXPORT(datahandler_getstring)(blockobjectid(field.get()), readback.out(),
                                                     readerror.out()));
    EXPECT_EQ(blocktext(readback.get()), zeros);

    // Ids of no object, and ids the module never handed out, are refused without a write.
    for (const int64_t stranger : {int64_t{0}, list + 1, int64_t{1} << 32}) {
        BlockHolder nothing;
        EXPECT_FALSE(MODULE_EXPORT(datahandler_isvector)(stranger));
        EXPECT_FALSE(MODULE_EXPORT(datahandler_getstring)(stranger, nothing.out(), nothing.out()));
        EXPECT_EQ(nothing.get(), nullptr);
        EXPECT_EQ(MODULE_EXPORT(datahandler_tostring)(stranger), nullptr);
        MODULE_EXPORT(datahandler_destroy)(stranger);
    }

    // The list was handed out twice (users() again): one release leaves it usable.
    EXPECT_EQ(users(), list);
    MODULE_EXPORT(datahandler_destroy)(list);
    EXPECT_TRUE(MODULE_EXPORT(datahandler_isvector)(list));
    MODULE_EXPORT(datahandler_destroy)(list);
}

TEST(TestLibraryScripts, ValuesCrossBothWays) {
    LoadingContext context;
    const std::string load = "uselibrary('" + modulepath + "');";
    EXPECT_EQ(runtestscript(context, load + "sum(1, '2', 3) + multiply(2, 2)").text(), "10");
    EXPECT_EQ(runtestscript(context,
                            "var n = newuser(); n.name = 'x'; n.tags = 'a'; users.push(n); "
                            "var back = users.pop(); back.name + back.tags + users.size()")
                  .text(),
              "xa3");
    EXPECT_EQ(runtestscript(context, "users[1].name = 'new'; users[1]").text(),
              "{color: 'red', day: 18, month: 11, name: 'new', year: 1968}");
    const testing::ScriptRun refused = runtestscript(context, "clock = 1");
    EXPECT_NE(refused.error.find("no permission to change clock"), std::string::npos)
        << refused.error;
}

// A module reached through /proc/self/fd is judged as the file the descriptor holds, which is the
// file loaded: another user's deleted module, open here, is refused though its link's text
// ("NAME (deleted)") names a module of root's; root's own module so reached loads. By its name,
// before it was deleted, hers is refused too.
TEST(TestLibraryScripts, AModuleThroughADescriptorIsJudgedAsTheFileItHolds) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the module another owner";
    const ostrel::testing::ScratchFolder scratch;
    const std::string hers = scratch.file("hers.so");
    std::filesystem::copy_file(modulepath, hers);
    std::filesystem::copy_file(modulepath, hers + " (deleted)");
    std::filesystem::copy_file(modulepath, scratch.file("mine.so"));
    ASSERT_EQ(::chown(hers.c_str(), ostrel::testing::otheruser, ostrel::testing::othergroup), 0);
    ASSERT_EQ(::chmod(hers.c_str(), 0666), 0);
    const int herfd = ::open(hers.c_str(), O_RDONLY | O_CLOEXEC);
    const int minefd = ::open(scratch.file("mine.so").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(herfd, 0);
    ASSERT_GE(minefd, 0);
    const auto use = [](const std::string& path) {
        LoadingContext context;
        const testing::ScriptRun run =
            runtestscript(context, "uselibrary('" + path + "'); multiply(6, 7)");
        return run.error.empty() ? run.text() : run.error;
    };
    const std::string refusal = ": another user owns it or may change it)";
    EXPECT_NE(use(hers).find("(refused " + hers + refusal), std::string::npos) << use(hers);
    ASSERT_EQ(::unlink(hers.c_str()), 0);
    const std::string herlink = "/proc/self/fd/" + std::to_string(herfd);
    EXPECT_NE(use(herlink).find("(refused " + herlink + refusal), std::string::npos)
        << use(herlink);
    EXPECT_EQ(use("/proc/self/fd/" + std::to_string(minefd)), "42");
    ::close(herfd);
    ::close(minefd);
}

// A module found in the current folder only, by a bare name, loads: the loader is handed the file
// judged, never the bare name, which it would look for along its own search path.
TEST(TestLibraryScripts, AModuleInTheCurrentFolderOnlyLoadsByItsBareName) {
    const ostrel::testing::ScratchFolder scratch;
    std::filesystem::copy_file(modulepath, scratch.file("onlyhere.so"));
    const ostrel::testing::CurrentFolderScope inside(scratch.path());
    LoadingContext context;
    const testing::ScriptRun run =
        runtestscript(context, "uselibrary('onlyhere.so'); multiply(6, 7)");
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.text(), "42");
}

// Two module files loaded one after the other, each through a descriptor the load closes again:
// the second is a module of its own, though its descriptor takes the first one's number.
TEST(TestLibraryModule, TwoFilesLoadedInTurnAreTwoModules) {
    const ostrel::testing::ScratchFolder scratch;
    std::filesystem::copy_file(modulepath, scratch.file("first.so"));
    std::filesystem::copy_file(modulepath, scratch.file("second.so"));
    platform::FileTrust trust = platform::FileTrust::absent;
    void* first = platform::loadtrustedmodule(scratch.file("first.so"), trust);
    void* second = platform::loadtrustedmodule(scratch.file("second.so"), trust);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    ::dlclose(second);
    ::dlclose(first);
}

// The loader keeps each further name a module was loaded by: the first file loaded again by a
// second name takes that name along, and the next file is still a module of its own.
TEST(TestLibraryModule, AFileLoadedAgainByAnotherNameLeavesTheNextFileItsOwn) {
    const ostrel::testing::ScratchFolder scratch;
    std::filesystem::copy_file(modulepath, scratch.file("first.so"));
    std::filesystem::copy_file(modulepath, scratch.file("second.so"));
    ASSERT_EQ(::symlink("first.so", scratch.file("again.so").c_str()), 0);
    platform::FileTrust trust = platform::FileTrust::absent;
    void* first = platform::loadtrustedmodule(scratch.file("first.so"), trust);
    void* again = platform::loadtrustedmodule(scratch.file("again.so"), trust);
    void* second = platform::loadtrustedmodule(scratch.file("second.so"), trust);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(again, first);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    ::dlclose(second);
    ::dlclose(again);
    ::dlclose(first);
}

TEST(TestLibraryScripts, AValueThatOutlivesItsModuleCallsNothing) {
    OstrelDataHandlerPtr kept;
    {
        LoadingContext context;
        std::string error;
        ASSERT_TRUE(uselibrarymodule(error, context, modulepath)) << error;
        kept = context.extensions.front()->livevariable_create("users");
    }
    // The context is gone and with it the module; the proxy answers for an unreachable one.
    int64_t size = 7;
    std::string error;
    EXPECT_FALSE(kept->vectorsize(size, error));
    EXPECT_EQ(error, "vectorsize not implemented");
    kept.reset();
}

// A module named through a chain of links is looked at in every folder the chain meets: a/L leads
// to ../b/M, which leads to ../d, and b is a folder every user may write, where anyone could swap
// M for a link of her own. The load itself looks again, whoever found the path.
TEST(TestLibraryScripts, AModuleReachedThroughAFolderOthersMayWriteIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, for a folder other users may write";
    testing::ScratchFolder scratch;
    for (const char* folder : {"a", "b", "d"}) {
        ASSERT_EQ(::mkdir(scratch.file(folder).c_str(), 0755), 0);
    }
    ASSERT_EQ(::chmod(scratch.file("b").c_str(), 0777), 0);
    ASSERT_EQ(::symlink("../b/M", scratch.file("a/L").c_str()), 0);
    ASSERT_EQ(::symlink("../d", scratch.file("b/M").c_str()), 0);
    std::filesystem::copy_file(modulepath, scratch.file("d/ostreltestlibrary.so"));
    for (const char* way : {"a/L", "b/M"}) {
        const std::string named = scratch.file(way) + "/ostreltestlibrary.so";
        LoadingContext context;
        std::string error;
        EXPECT_FALSE(uselibrarymodule(error, context, named));
        EXPECT_EQ(error, "library not found: " + named + " (refused " + named +
                             ": another user owns it or may change it)");
        EXPECT_FALSE(loadlibrarymodule(error, context, named));
        EXPECT_EQ(error, "cannot load library: " + named);
    }
    ASSERT_EQ(::chmod(scratch.file("b").c_str(), 0755), 0);
    LoadingContext context;
    std::string error;
    EXPECT_TRUE(uselibrarymodule(error, context, scratch.file("a/L/ostreltestlibrary.so")))
        << error;
}

}  // namespace
}  // namespace ostrel
