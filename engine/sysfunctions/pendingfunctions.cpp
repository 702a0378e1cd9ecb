// The rows of the built-in functions whose family is not built yet, grouped by the family
// that is to serve them. Each answers that it is not built yet, so that such a call is a clear
// script error rather than "function not existing" or a silent success. Building a family moves
// its rows from here into the table of its own file.
#include "engine/sysfunctions/pendingfunctions.h"

#include "engine/sysfunctions/dispatcher.h"

namespace ostrel {

namespace {

bool notbuiltyet(SystemFunctionCall& call) {
    call.error = "system function not built yet: " + call.name;
    return false;
}

constexpr SystemFunctionRow rows[] = {
    // Paths and special folders
    {"gettemporaryfolder(...)", &notbuiltyet},
    {"gettemporaryfilename(nameprefix,ext)", &notbuiltyet},
    {"gettemporaryfilename(ext)", &notbuiltyet},
    {"gettemporaryfoldername(nameprefix,ext)", &notbuiltyet},
    {"gettemporaryfoldername(ext)", &notbuiltyet},
    {"getpersonalfolder(...)", &notbuiltyet},
    {"getmydocumentsfolder(...)", &notbuiltyet},
    {"getprogramfolder(...)", &notbuiltyet},
    {"getapplicationdatafolder(...)", &notbuiltyet},
    {"joinpath(vector)", &notbuiltyet},
    {"joinpath(path,...)", &notbuiltyet},
    {"getfilename(path)", &notbuiltyet},
    {"getdirectory(path)", &notbuiltyet},
    {"getfileextension(path)", &notbuiltyet},
    {"removefileextension(path)", &notbuiltyet},
    {"quotepath(path)", &notbuiltyet},
    {"getfullpath(shortpath)", &notbuiltyet},
    // File tests, copies, moves, deletion and backups
    {"fileexists(path)", &notbuiltyet},
    {"filesize(path)", &notbuiltyet},
    {"equalfiles(path1,path2)", &notbuiltyet},
    {"copyfile(destpath, srcpath)", &notbuiltyet},
    {"copybinaryfile(destpath, destwritepos, srcpath, srcpos, copysize)", &notbuiltyet},
    {"copybinaryfile(destpath, destwritepos, srcpath, srcpos)", &notbuiltyet},
    {"movefile(destpath, srcpath)", &notbuiltyet},
    {"createfilebackup(srcpath)", &notbuiltyet},
    {"createfilebackup(srcpath, destfolder)", &notbuiltyet},
    {"isbackupfilename(srcpath)", &notbuiltyet},
    {"deletefile(path)", &notbuiltyet},
    {"deletefileforever(path)", &notbuiltyet},
    {"deletefilelater(path)", &notbuiltyet},
    // Whole-file reading and writing
    {"closedfilereadtext(path)", &notbuiltyet},
    {"closedfilereadlines(path)", &notbuiltyet},
    {"closedfilereadbinary(path)", &notbuiltyet},
    {"closedfilewritebinary(path,buffer)", &notbuiltyet},
    {"closedfilewritetext(path,text)", &notbuiltyet},
    {"closedfilewritelines(path,lines)", &notbuiltyet},
    {"closedfileappendtext(path,text)", &notbuiltyet},
    // Open-file objects
    {"fileopen(filename)", &notbuiltyet},
    {"fileopen(filename,mode)", &notbuiltyet},
    {"openfileclose(file)", &notbuiltyet},
    {"openfilepos(file)", &notbuiltyet},
    {"openfilesize(file)", &notbuiltyet},
    {"openfileseekbegin(file)", &notbuiltyet},
    {"openfileseekbegin(file,pos)", &notbuiltyet},
    {"openfileseekcurrent(file,pos)", &notbuiltyet},
    {"openfileseekend(file)", &notbuiltyet},
    {"openfileseekend(file,pos)", &notbuiltyet},
    {"openfilechangesize(file,size)", &notbuiltyet},
    {"openfilereadbinary(file,size)", &notbuiltyet},
    {"openfilereadline(file)", &notbuiltyet},
    {"openfilewritebinary(file,data)", &notbuiltyet},
    {"openfilewritetext(file,text)", &notbuiltyet},
    // Directories and file attributes
    {"readdirectory(path)", &notbuiltyet},
    {"createdirectory(path)", &notbuiltyet},
    {"deletedirectory(path)", &notbuiltyet},
    {"createdirectories(path)", &notbuiltyet},
    {"fileattributes(path)", &notbuiltyet},
    {"directoryexists(path)", &notbuiltyet},
    {"fileisnewer(path1,path2)", &notbuiltyet},
    // Starting programs and processes
    {"findapplication(appname)", &notbuiltyet},
    {"shellexecutecommandline(cmdline)", &notbuiltyet},
    {"shellexecutecommand(cmdline)", &notbuiltyet},
    {"shellexecute(program)", &notbuiltyet},
    {"shellexecute(program, params)", &notbuiltyet},
    {"runprocess(cmdline)", &notbuiltyet},
    {"runprocess(cmdline,&processoutput)", &notbuiltyet},
    // Pictures and colours
    {"picturecreate(width,height)", &notbuiltyet},
    {"picturedestroy(picture)", &notbuiltyet},
    {"picturesavebpm(picture, filename)", &notbuiltyet},
    {"pictureload(filename)", &notbuiltyet},
    {"picturesave(picture, filename)", &notbuiltyet},
    {"picturesave(picture, filename, format)", &notbuiltyet},
    {"picturefillrect(picture,x,y,width,height,color)", &notbuiltyet},
    {"picturedrawtext(picture,x,y,width,height,text,color)", &notbuiltyet},
    {"getcolor32(alpha,r,g,b)", &notbuiltyet},
    {"getcolor24(r,g,b)", &notbuiltyet},
    {"getred(color)", &notbuiltyet},
    {"getgreen(color)", &notbuiltyet},
    {"getblue(color)", &notbuiltyet},
    {"getalpha(color)", &notbuiltyet},
    // Message box, input box and clipboard
    {"messagebox(text, caption, boxtype)", &notbuiltyet},
    {"messagebox(text, caption)", &notbuiltyet},
    {"messagebox(text)", &notbuiltyet},
    {"getinputlinebox(prompt, caption, &inputline)", &notbuiltyet},
    {"getclipboardtext()", &notbuiltyet},
    {"setclipboardtext(text)", &notbuiltyet},
    // File chooser
    {"filechooser(initpath, caption, options, defaultext, filter)", &notbuiltyet},
};

}  // namespace

std::span<const SystemFunctionRow> pendingfunctionrows() {
    return rows;
}

}  // namespace ostrel
