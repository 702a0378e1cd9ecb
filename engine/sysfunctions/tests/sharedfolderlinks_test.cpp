// The file and folder functions against another user's link in a shared folder (sticky and
// world-writable, as /tmp) to the user's private folder: every one of them refuses to follow it,
// also where the user's own link there leads through it, with its own failure and nothing
// changed; the same link of the user's own is followed by each.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/sysfunctions/tests/filescratch.h"
#include "engine/testsupport/scriptrun.h"
#include "platform/tests/plantedfolder.h"
#include "utility/stringbasics.h"
#include "utility/tempnames.h"

namespace {

using ostrel::filetest::OpenContext;
using ostrel::testing::PlantedFolder;
using ostrel::testing::planter;

struct Case {
    const char* script;    // {L}: the link to the private folder; {O}: a folder of the user's
    const char* refused;   // the result where the link is another user's; {L} expanded
    const char* followed;  // where it is the user's own
};

const Case cases[] = {
    {"closedfilereadtext('{L}/secret')", "t Line 1 Col 1 error reading from file",
     "this user's secret"},
    {"length(closedfilereadlines('{L}/secret'))", "t Line 1 Col 8 error reading from file", "1"},
    {"closedfilereadbinary('{L}/secret')", "t Line 1 Col 1 error reading from file",
     "this user's secret"},
    {"openfilereadline(fileopen('{L}/secret'))",
     "t Line 1 Col 18 file open failed: {L}/secret (Permission denied)", "this user's secret"},
    {"length(readdirectory('{L}'))", "0", "3"},
    {"deletefile('{L}/secret')", "0", "1"},
    {"deletefileforever('{L}/secret')", "0", "1"},
    {"deletefilelater('{L}/secret')", "0", "1"},
    {"deletedirectory('{L}/sub')", "t Line 1 Col 1 failed to delete directory {L}/sub", "1"},
    {"createdirectory('{L}/new')", "t Line 1 Col 1 failed to create directory {L}/new", "1"},
    {"createdirectories('{L}/new/deeper')",
     "t Line 1 Col 1 failed to create directory {L}/new/deeper", "1"},
    {"movefile('{O}/moved', '{L}/secret')", "0", "1"},
    {"movefile('{L}/moved', '{O}/mine')", "0", "1"},
    {"copyfile('{O}/copy', '{L}/secret')", "0", "1"},
    {"equalfiles('{L}/secret', '{O}/mine')", "0", "1"},
    {"fileexists('{L}/secret')", "0", "1"},
    {"filesize('{L}/secret') > 0", "0", "1"},
    {"directoryexists('{L}/sub')", "0", "1"},
    {"fileattributes('{L}/secret')", "4294967295", "32"},
    {"getprofilestring('{L}/settings.ini', 'section', 'key', 'none')", "none", "value"},
    {"createfilebackup('{L}/secret', '{O}') == ''", "1", "0"},
};

// The shared folder, its link app to the private folder, which holds secret, sub and
// settings.ini, and the user's own folder beside them with mine, a copy of the secret.
struct Scene {
    explicit Scene(uid_t linkowner) {
        own = folder.privatefolder() + "/../own";
        std::filesystem::create_directory(own);
        ostrel::testing::putfile(own + "/mine", PlantedFolder::secrettext);
        std::filesystem::create_directory(folder.privatefolder() + "/sub");
        ostrel::testing::putfile(folder.privatefolder() + "/settings.ini",
                                 "[section]\nkey=value\n");
        folder.link("app", folder.privatefolder(), linkowner);
        folder.link("mine", "app", 0);
    }
    // Both folders, the shared one and the secret as they are, with what the two other folders
    // hold.
    std::vector<std::string> look() const {
        const PlantedFolder::Look seen = folder.look();
        std::vector<std::string> names = seen.privatenames;
        names.push_back("|");
        names.insert(names.end(), seen.sharednames.begin(), seen.sharednames.end());
        names.push_back("|" + seen.secretbytes + "|");
        for (const std::string& name : ostrel::testing::foldernames(own)) names.push_back(name);
        const std::string sub = folder.privatefolder() + "/sub";
        if (!std::filesystem::is_directory(sub)) return names;
        for (const std::string& name : ostrel::testing::foldernames(sub)) names.push_back(name);
        return names;
    }
    std::string run(const std::string& script, const std::string& link) const {
        OpenContext context;
        context.settingspath = own + "/../settings.ini";
        const std::string text = vivuzaderez::replaceall(script, "{L}", link);
        return ostrel::testing::runtestscript(context, vivuzaderez::replaceall(text, "{O}", own))
            .text();
    }

    PlantedFolder folder;
    std::string own;
};

TEST(SharedFolderLinks, EveryFileFunctionRefusesAnotherUsersLinkAndFollowsTheUsersOwn) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    const std::string savedpath = vivuzaderez::deletelaterprofilepath;
    const std::string savedsection = vivuzaderez::deletelatersection;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Her link, and the user's own link whose text leads through hers.
        for (const char* name : {"app", "mine"}) {
            SCOPED_TRACE(name);
            Scene scene(planter);
            const std::string link = scene.folder.file(name);
            const std::vector<std::string> before = scene.look();
            EXPECT_EQ(scene.run(c.script, link), vivuzaderez::replaceall(c.refused, "{L}", link));
            EXPECT_EQ(scene.look(), before);
        }
        Scene scene(0);
        EXPECT_EQ(scene.run(c.script, scene.folder.file("app")), c.followed);
    }
    vivuzaderez::deletelaterprofilepath = savedpath;
    vivuzaderez::deletelatersection = savedsection;
}

}  // namespace
