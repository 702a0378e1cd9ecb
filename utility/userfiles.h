// The files the program keeps for the user under the home and the XDG folders (the settings file
// with its deferred-delete list, the trash, the clipboard store), used only where they and every
// folder on their way are the user's or root's and no other user may change them
// (trustofuserfile): a run whose environment names another user's home must not take her
// settings, delete what her list names, move files into her trash or write into her store.
#pragma once

#include <string>

namespace vivuzaderez {

// The settings file's path where it may be used. Else the empty text, after one line on standard
// error that names the file and why, beginning with the program's name.
std::string usablesettingsfile(const std::string& path, const std::string& program);

// Whether the trash (its files and info folders, or where they are still to be made, the nearest
// folder above them) may be used.
bool istrashusable();

// Whether the clipboard's file store may be used; the clipboard keeps its text in memory where not.
bool isclipboardfileusable();

}  // namespace vivuzaderez
