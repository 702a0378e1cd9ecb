// The choice of the demonstration program's settings file: the first of the documents folder,
// the program's folder in the application-data folder and a private folder under the temporary
// folder where an ini file can really be written and read back. And the write test it uses.
#pragma once

#include <string>

namespace ostrel {

// The user's own folder under the temporary folder ("<application>-<user id>/", mode 0700),
// created when missing; empty when it cannot be made, or when something not made by this user
// for this user alone is found under that name (another user could read or redirect what is
// written there).
std::string privatetempfolder(const std::string& applicationname);

// The application-data folder with the company's folder and in it the application's folder,
// each created with a single folder creation when missing (a failure is not reported), with a
// trailing separator; empty when either name is empty, there is no application-data folder or
// another user owns it or may change it (trustofuserfile).
std::string createappdatafolder(const std::string& companyname, const std::string& applicationname);

// The write test: the local time as the C library's asctime text (a one-digit day after two
// blanks), trimmed, is stored as "LOCALTIME" in the section ("TEST" when empty) of the file,
// read back without unescaping and compared; the key stays in the file.
bool probeiniwritable(const std::string& section, const std::string& inipath);

// The ini file name in the documents folder, the first choice; empty without a documents folder.
std::string firstsettingschoice(const std::string& ininame);

// Chooses the settings file: the ini file name in the documents folder, else in
// createappdatafolder, else in privatetempfolder, the first that passes the write test. One that
// another user owns or may change, or whose folders are hers (usablesettingsfile), is passed over
// after its line on standard error; createappdatafolder makes no folder in another user's. When
// none does, error holds "ERROR: storing settings to file " + the first choice + " failed (maybe
// no write permission)", the line goes to the log, the result is false and the first choice is
// taken all the same, where it may be used (else the empty text: no settings file). Without a
// documents folder: false, "error: cannot find personal folder path" and profilepath left as it
// was.
bool selectsettingsfile(const std::string& applicationname, const std::string& ininame,
                        const std::string& companyname, std::string& profilepath,
                        std::string& error);

}  // namespace ostrel
