// Choosing the demonstration program's settings file, with its write test.
#include "demo/settingsfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "utility/iniprofile.h"
#include "utility/logfile.h"
#include "utility/paths.h"
#include "utility/stringbasics.h"
#include "utility/trustedfile.h"
#include "utility/userfiles.h"

namespace ostrel {

namespace {

// asctime pads a one-digit day with a blank, where the log's form has a zero.
std::string asctimenow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return {};
    std::string text = vivuzaderez::asctimetext(local);
    // The tens digit of the day stands at index 8: in "Thu Jan 01 00:00:00 1970" the '0' there
    // becomes a blank, giving "Thu Jan  1 00:00:00 1970", while a day such as 12 keeps its '1'.
    if (text.size() > 8 && text[8] == '0') text[8] = ' ';
    return text;
}

// A folder of this user's alone: a real folder (no link), owned by the user, closed to others.
bool isprivatefolder(const std::string& folder) {
    struct stat status {};
    // lstat looks at the name itself, so a link to a folder counts as a link and fails the S_ISDIR
    // test below; stat would have followed it.
    if (::lstat(folder.c_str(), &status) != 0) return false;
    // Any permission bit for group or others refuses the folder: 0700 & 0077 is 0 and passes, 0750
    // & 0077 is 0050 and fails.
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// The ini file name in the folder when the folder can be made and the file passes the test.
bool trychoice(const std::string& folder, const std::string& ininame,
               const std::string& applicationname, std::string& chosen) {
    // Both folder makers report failure as an empty path, which ends this choice here and lets the
    // caller go on to the next.
    if (folder.empty()) return false;
    const std::string candidate =
        vivuzaderez::usablesettingsfile(vivuzaderez::combinepath(folder, ininame), applicationname);
    if (candidate.empty()) return false;
    // Folders are made only once the path has been accepted, and before the probe, which needs
    // them to store its key.
    vivuzaderez::createfoldertree(vivuzaderez::extractfolder(candidate));
    if (!probeiniwritable("TEST", candidate)) return false;
    // Written on success only, so a failed choice leaves the caller's value as it was.
    chosen = candidate;
    return true;
}

// createappdatafolder, then the same folder with its parents.
std::string createappdatafoldertree(const std::string& companyname,
                                    const std::string& applicationname) {
    const std::string folder = createappdatafolder(companyname, applicationname);
    // The plain creation makes one level at a time and fails without a parent; this second pass
    // fills in the missing parents.
    if (!folder.empty()) vivuzaderez::createfoldertree(folder);
    return folder;
}

}  // namespace

std::string privatetempfolder(const std::string& applicationname) {
    const std::string tempfolder = vivuzaderez::gettemppath("");
    vivuzaderez::createfoldertree(tempfolder);
    std::string folder =
        vivuzaderez::combinepath(tempfolder, applicationname + "-" + std::to_string(::geteuid()));
    // EEXIST is let through because an earlier start may have made the folder; whether it can be
    // used is decided by the next check.
    if (!vivuzaderez::createprivatefolder(folder) && errno != EEXIST) return {};
    if (!isprivatefolder(folder)) return {};
    // Added only after the check: with a trailing separator lstat would follow a link instead of
    // seeing it.
    vivuzaderez::addtrailingseparator(folder);
    return folder;
}

std::string createappdatafolder(const std::string& companyname,
                                const std::string& applicationname) {
    if (companyname.empty() || applicationname.empty()) return {};
    const std::string appdata = vivuzaderez::getappdatafolder();
    if (appdata.empty() || appdata == "/") return {};
    // Another user's folder gets no folder of ours, which she could swap for one of hers.
    if (vivuzaderez::trustofuserfile(appdata) != vivuzaderez::FileTrust::trusted) return {};
    std::string folder = appdata;
    // The company's folder comes first, since each pass builds on the path of the one before.
    for (const std::string& name : {companyname, applicationname}) {
        folder = vivuzaderez::combinepath(folder, name);
        vivuzaderez::createfolder(folder);
        vivuzaderez::addtrailingseparator(folder);
    }
    return folder;
}

bool probeiniwritable(const std::string& section, const std::string& inipath) {
    std::string now = asctimenow();
    vivuzaderez::trim(now, true, true);
    const std::string testsection = section.empty() ? "TEST" : section;
    vivuzaderez::storeprofilestring("LOCALTIME", testsection, inipath, now, false);
    // The store's own result is not consulted; only the read-back counts. A missing key reads as
    // the empty default, which differs from a time text.
    return vivuzaderez::readprofilestring(testsection, "LOCALTIME", inipath, "", false) == now;
}

std::string firstsettingschoice(const std::string& ininame) {
    const std::string documents = vivuzaderez::getpersonalpath("");
    return documents.empty() ? std::string() : vivuzaderez::combinepath(documents, ininame);
}

bool selectsettingsfile(const std::string& applicationname, const std::string& ininame,
                        const std::string& companyname, std::string& profilepath,
                        std::string& error) {
    error.clear();
    const std::string firstchoice = firstsettingschoice(ininame);
    if (firstchoice.empty()) {
        error = "error: cannot find personal folder path";
        return false;
    }
    const std::string usablefirst = vivuzaderez::usablesettingsfile(firstchoice, applicationname);
    std::string chosen = usablefirst;
    // The || chain stops at the first success, so the application-data folder is created only when
    // the documents folder fails, and the temporary one only when both have.
    if ((!usablefirst.empty() && probeiniwritable("TEST", usablefirst)) ||
        trychoice(createappdatafoldertree(companyname, applicationname), ininame, applicationname,
                  chosen) ||
        trychoice(privatetempfolder(applicationname), ininame, applicationname, chosen)) {
        profilepath = chosen;
        return true;
    }
    error =
        "ERROR: storing settings to file " + firstchoice + " failed (maybe no write permission)";
    vivuzaderez::logline(error, false);
    // Empty when the first choice was refused outright, otherwise the path whose probe failed.
    profilepath = usablefirst;
    return false;
}

}  // namespace ostrel
