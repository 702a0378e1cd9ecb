// The files the program keeps for the user under the home and the XDG folders (the settings file
// with its deferred-delete list, the trash, the clipboard store), used only where they and every
// folder on their way are the user's or root's and no other user may change them
// (trustofuserfile): a run whose environment names another user's home must not take her
// settings, delete what her list names, move files into her trash or write into her store; nor
// may the libraries it loads and the programs it starts, which read the environment themselves.
#pragma once

#include <functional>
#include <string>

namespace vivuzaderez {

// The settings file's path where it may be used. Else the empty text, after one line on standard
// error that names the file and why, beginning with the program's name.
std::string usablesettingsfile(const std::string& path, const std::string& program);

// Puts the running user's own home in place of another user's where HOME or an XDG variable
// names hers (as under sudo -E or su), so that neither the run nor the libraries it loads and the
// programs it starts take her files: HOME becomes the home of the user's password entry and the
// XDG variables that name a folder of hers are taken away. First thing in a program, before
// anything reads them. Where that changes the settings file settingspath gives, one line on
// standard error names the file of the environment as given and says what took its place
// ("...; using the running user's own home /root instead, without XDG_CONFIG_HOME").
void useownhome(const std::function<std::string()>& settingspath, const std::string& program);

// Whether the trash (its files and info folders, or where they are still to be made, the nearest
// folder above them) may be used.
bool istrashusable();

// Whether the clipboard's file store may be used; the clipboard keeps its text in memory where not.
bool isclipboardfileusable();

}  // namespace vivuzaderez
