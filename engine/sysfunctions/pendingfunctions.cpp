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
    // Evaluating script text and running script files
    {"eval(code)", &notbuiltyet},
    {"ostrelexecute(scriptpath)", &notbuiltyet},
    // Include and library functions
    {"include(filename)", &notbuiltyet},
    {"uselibrary(libraryname,...)", &notbuiltyet},
    {"setlibrarypath(path,...)", &notbuiltyet},
    {"getlibrarysummary(libraryname)", &notbuiltyet},
    // Escaping, quoting and CSV
    {"escapestring(text)", &notbuiltyet},
    {"unescapestring(text)", &notbuiltyet},
    {"quotestring(text)", &notbuiltyet},
    {"unquotestring(text)", &notbuiltyet},
    {"makecsvline(stringvector,fieldseparator)", &notbuiltyet},
    {"parsecsvline(csvline, fieldseparator)", &notbuiltyet},
    {"parsecsvline(csvline)", &notbuiltyet},
    {"splitcsvlines(text, quotecharacters)", &notbuiltyet},
    {"splitcsvlines(text)", &notbuiltyet},
    // Byte buffers and shortening
    {"shortcut(text, maxlen)", &notbuiltyet},
    {"shortmiddlecut(text, maxlen)", &notbuiltyet},
    {"buffergetbyte(&buffer,pos)", &notbuiltyet},
    {"buffersetbyte(&buffer,pos,value)", &notbuiltyet},
    {"bufferfillbytes(&buffer,pos,len,value)", &notbuiltyet},
    // JSON functions
    {"parsejson(text)", &notbuiltyet},
    {"createjson(obj)", &notbuiltyet},
    // Keys, values and filtering
    {"collectionkeys(structure)", &notbuiltyet},
    {"collectionvalues(structure)", &notbuiltyet},
    {"grepkeys(structure,operator,value,...)", &notbuiltyet},
    {"grepvalues(collection,operator,value,...)", &notbuiltyet},
    // Comparison functions and callfunction
    {"comparetext(a,b)", &notbuiltyet},
    {"comparetextignorecase(a,b)", &notbuiltyet},
    {"comparenumeric(a,b)", &notbuiltyet},
    {"strcmp(text1,text2)", &notbuiltyet},
    {"stricmp(text1,text2)", &notbuiltyet},
    {"callfunction(functionname,...)", &notbuiltyet},
    // Unit-test functions
    {"unittest_clear()", &notbuiltyet},
    {"unittest_count()", &notbuiltyet},
    {"unittest_results()", &notbuiltyet},
    {"unittest_areequal(value, correctvalue, testname)", &notbuiltyet},
    {"unittest_areequalvalues(value, correctvalue, testname)", &notbuiltyet},
    {"unittest_areequalbool(value, correctvalue, testname)", &notbuiltyet},
    {"unittest_arenearvalues(value, correctvalue, maxdistance, testname)", &notbuiltyet},
    {"unittest_mustcontaintext(value, text, testname)", &notbuiltyet},
    {"unittest_mustcontaintext(value, text, optionignorecase, testname)", &notbuiltyet},
    {"unittest_fileexists(filepath, testname)", &notbuiltyet},
    {"unittest_arefilecontentsequal(filepath1, filepath2, testname)", &notbuiltyet},
    {"unittest_isinvaluelist(value, vector, testname)", &notbuiltyet},
    {"unittest_istrue(value, testname)", &notbuiltyet},
    {"unittest_isfalse(value, testname)", &notbuiltyet},
    {"unittest_fail(message, testname)", &notbuiltyet},
    // Clock and time functions
    {"timemilliseconds()", &notbuiltyet},
    {"timeseconds()", &notbuiltyet},
    {"getdatestring()", &notbuiltyet},
    {"gettimestring()", &notbuiltyet},
    {"gettimestring(seconds)", &notbuiltyet},
    {"getdatetime()", &notbuiltyet},
    {"parsetime(text)", &notbuiltyet},
    {"time2seconds(time)", &notbuiltyet},
    {"seconds2time(seconds)", &notbuiltyet},
    {"time2shorttext(time)", &notbuiltyet},
    {"time2text(time)", &notbuiltyet},
    // Calendar date functions
    {"datetoday()", &notbuiltyet},
    {"parsedate(text)", &notbuiltyet},
    {"dategerman(date)", &notbuiltyet},
    {"dateenglish(date)", &notbuiltyet},
    {"dateweekday(date)", &notbuiltyet},
    {"isvaliddate(date)", &notbuiltyet},
    {"daysbetweendates(date1,date2)", &notbuiltyet},
    {"isdatebefore(date1,date2)", &notbuiltyet},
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
    // Sound, MIDI and speech
    {"beep(soundname)", &notbuiltyet},
    {"beep()", &notbuiltyet},
    {"playmidi(events,...)", &notbuiltyet},
    {"saytext(text,options)", &notbuiltyet},
    {"saytext(text)", &notbuiltyet},
    // Native DLL calls
    {"loadlibrary(path)", &notbuiltyet},
    {"freelibrary(hmodule)", &notbuiltyet},
    {"calllibrary(library_or_module, prototype, ...)", &notbuiltyet},
    // Environment variables and random numbers
    {"startrandom(initrandom)", &notbuiltyet},
    {"random(maxvalue)", &notbuiltyet},
    {"random()", &notbuiltyet},
    {"getenv(varname)", &notbuiltyet},
    {"setenv(varname,value)", &notbuiltyet},
    // Ini-profile functions
    {"getdefaultprofilepath()", &notbuiltyet},
    {"writeprofilestring(inipath,section,key,value)", &notbuiltyet},
    {"getprofilestring(inipath,section,key,defaultvalue)", &notbuiltyet},
    {"getprofilestring(inipath,section,key)", &notbuiltyet},
    {"writeprofilebool(inipath,section,key,value)", &notbuiltyet},
    {"getprofilebool(inipath,section,key,defaultvalue)", &notbuiltyet},
    {"getprofilebool(inipath,section,key)", &notbuiltyet},
};

}  // namespace

std::span<const SystemFunctionRow> pendingfunctionrows() {
    return rows;
}

}  // namespace ostrel
