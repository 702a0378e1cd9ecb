// The system-function suite's table: what the built-in functions give, case by case, in suite
// order. A case without a script checks a field of the run just before it.
#include "console/suites/systemfunctionsuite.h"

namespace ostrel {
namespace {

// Pairs short scripts with the text each should give, as a constant table built at compile time
// and handed out through one accessor. A row holds a case name, a script and the expected text;
// some rows add a check kind and the field to compare. The name is also data: sysfuncfile1 expects
// its own name back and error texts contain it, so renaming such a case means changing its
// expected text too. Keep each row with an empty script directly after its partner:
// testoutputofprint1 reads the output sysfuncprint1 left. The numbers in section comments count
// rows, so an insertion shifts the later ones.
constexpr SuiteCase cases[] = {
    // 1: Code position, version, types and unit-test functions.
    {"sysfunclinenr", "1;\n2;\n3;\n4; __LINE__()", "4"},
    {"sysfunclinenr", "1;{}\n2;\n3;{{{\n4; __LINE__(0); }}}", "4"},
    {"sysfunclinenr",
     "var line = 0; 1;\n2;\nfunction callsub() { line = __LINE__(1);\nreturn "
     "3;\n}\n6;callsub();\n7;\n8;line; ",
     "6"},
    {"sysfuncpos1", "1;\n2;\n3;\n4; __POS__()", "L4C4"},
    {"sysfuncpos2", "1;{}\n2;\n3;{{{\n4; __POS__(0); }}}", "L4C4"},
    {"sysfuncpos3",
     "var line = 0; 1;\n2;\nfunction callsub() { line = __POS__(1);\nreturn "
     "3;\n}\n6;callsub();\n7;\n8;line; ",
     "L6C3"},
    {"sysfuncfile1", "1;\n2;\n3;\n4; __FILE__()", "sysfuncfile1"},
    {"sysfuncfile2", "1;{}\n2;\n3;{{{\n4; __FILE__(0); }}}", "sysfuncfile2"},
    {"sysfuncfile3",
     "var line = 0; 1;\n2;\nfunction callsub() { line = __FILE__(1);\nreturn "
     "3;\n}\n6;callsub();\n7;\n8;line; ",
     "sysfuncfile3"},
    {"sysfuncfolder1", "1;\n2;\n3;\n4; __FOLDER__()", ""},
    {"c:\\source\\folder\\sysfuncfolder2", "1;\n2;\n3;\n4; __FOLDER__()", "c:\\source\\folder\\"},
    {"sysfunccode1", "1;\n2;\n3;\n4; __CODE__()", "4; __CODE__()"},
    {"sysfunccode2", "1;{}\n2;\n3;{{{\n4; __CODE__(0); }}}", "4; __CODE__(0); }}}"},
    {"sysfunccode3",
     "var line = 0; 1;\n2;\nfunction callsub() { line = __CODE__(1);\nreturn "
     "3;\n}\n6;callsub();\n7;\n8;line; ",
     "6;callsub();"},
    {"sysfunccodepos1", "1;\n2;\n3;\n4; __CODEPOS__()", "sysfunccodepos1 L4C4: 4; __CODEPOS__()"},
    {"sysfunccodepos2", "1;{}\n2;\n3;{{{\n4; __CODEPOS__(0); }}}",
     "sysfunccodepos2 L4C4: 4; __CODEPOS__(0); }}}"},
    {"sysfunccodepos3",
     "var line = 0; 1;\n2;\nfunction callsub() { line = __CODEPOS__(1);\nreturn "
     "3;\n}\n6;callsub();\n7;\n8;line; ",
     "sysfunccodepos3 L6C3: 6;callsub();"},
    {"sysfuncscriptversion", "__VERSION__()", "1.5"},
    {"sysfuncversiontooold", "__USEVERSION__('2.3')",
     "<error> sysfuncversiontooold Line 1 Col 1 ostrel version is older than required version: "},
    {"sysfuncgettype1", "var s; s.gettype()", "null"},
    {"sysfuncgettype2", "var s = 3; s.gettype()", "long"},
    {"sysfuncgettype3", "var s = 3/2; s.gettype()", "double"},
    {"sysfuncgettype4", "var s = 3.13; s.gettype()", "double"},
    {"sysfuncgettype5", "var s = 'a'; s.gettype()", "string"},
    {"sysfuncgettype6", "var s = ['a']; s.gettype()", "vector"},
    {"sysfuncgettype7", "var s = { element: 'a' }; s.gettype()", "structure"},
    {"sysfuncgettype8", "var s = (string) [1,3,5]; s.gettype()", "string"},
    {"sysfuncunittestareequal1",
     "var oldresults = unittest_results(); unittest_areequal('correctvalue', 'correctvalue', "
     "'test'); mid(unittest_results(), oldresults.size()) ",
     ""},
    {"sysfuncunittestmustcontaintext1",
     "var oldresults = unittest_results(); unittest_mustcontaintext('result contains "
     "correctvalue', 'correctvalue', 'test'); mid(unittest_results(), oldresults.size()) ",
     ""},
    {"sysfuncunittestmustcontaintext2",
     "var oldresults = unittest_results(); unittest_mustcontaintext('result contains "
     "correctvalue', 'CORRECTVALUE', true, 'test'); mid(unittest_results(), oldresults.size()) ",
     ""},
    {"sysfuncunittestisinvaluelist1",
     "var oldresults = unittest_results(); unittest_isinvaluelist('CORRECTVALUE', "
     "['WRONGVALUE','CORRECTVALUE'], 'test'); mid(unittest_results(), oldresults.size()) ",
     ""},
    {"sysfuncunittestisinvaluelist2",
     "var oldresults = unittest_results(); unittest_isinvaluelist('CORRECTVALUE', "
     "'WRONGVALUE|CORRECTVALUE', 'test'); mid(unittest_results(), oldresults.size()) ",
     ""},

    // 33: Lengths and text comparisons.
    {"sysfuncstrlen", "strlen('abcdef'+'ghijklmnopqrst'+'uvwxyz')", "26"},
    {"sysfunclengthself", "var x = 'abcdef'+'ghijklmnopqrst'+'uvwxyz'; x.length()", "26"},
    {"sysfuncsizeself", "var x = 'abcdef'+'ghijklmnopqrst'+'uvwxyz'; x.size()", "26"},
    {"sysfunccomparetext1", "comparetext('hello', 'HELLO')", "1"},
    {"sysfunccomparetext2", "comparetextignorecase('hello', 'HELLO')", "0"},
    {"sysfunccomparenumeric1", "comparenumeric('13', '12')", "1"},
    {"sysfunccomparenumeric2", "comparenumeric(13.333, 000013.3330000)", "0"},
    {"sysfunccomparenumeric3", "comparenumeric('a13', 'a14')", "-1"},
    {"sysfunccomparenumeric4", "comparenumeric('a13', 'a13')", "0"},
    {"sysfuncstrlenself", "('abcdef'+'ghijklmnopqrst'+'uvwxyz').strlen()", "26"},

    // 43: Variables, arguments and value dumps.
    {"sysfuncisdefined1", "var x; isdefined(x)", "0"},
    {"sysfuncisdefined2", "var x; isdefined(null)", "0"},
    {"sysfuncisdefined3", "var x = ''; isdefined(x)", "1"},
    {"sysfuncisdefined4", "isdefined(x)",
     "<error> sysfuncisdefined4 Line 1 Col 11 variable not defined: x"},
    {"sysfuncisdefined5", "isdefined('x')", "0"},
    {"sysfuncisdefined6", "var x; isdefined('x')", "1"},
    {"sysfuncisdefined7", "var x = {day: 13; month: 5; year: 1967; }; isdefined(x.day)", "1"},
    {"sysfuncisdefined8", "var x = {day: 13; month: 5; year: 1967; }; isdefined(x.weekday)", "0"},
    {"sysfuncisvariabledefined1", "isvariabledefined('not')", "0"},
    {"sysfuncisvariabledefined2", "var _def123_; isvariabledefined('_def123_')", "1"},
    {"sysfuncisvariabledefined3", "var isnull = null; isvariabledefined('isnull')", "1"},
    {"sysfunchexdump1", "hexdump(13.5)", "0000: 31 33 2E 35 | 13.5\n"},
    {"sysfunchexdump2", "hexdump('hello')", "0000: 68 65 6C 6C 6F | hello\n"},
    {"sysfunchexdump3", "hexdump('hello world out there!\\r\\nIs there anybody?')",
     "0000: 68 65 6C 6C 6F 20 77 6F 72 6C 64 20 6F 75 74 20 | hello world out \n0010: 74 68 65 72 "
     "65 21 0D 0A 49 73 20 74 68 65 72 65 | there!..Is there\n0020: 20 61 6E 79 62 6F 64 79 3F     "
     "                 |  anybody?\n"},
    {"sysfuncgetarg1", "var isnull = null; getarg('isnull')", ""},
    {"sysfuncgetarg2", "var notnull = 'hello'; getarg('notnull')", "hello"},
    {"sysfuncgetarg3", "var zero = 0; getarg('zero')", "0"},
    {"sysfuncgetarg4", "var isnull = null; getarg('isnull', 'def')", "def"},
    {"sysfuncgetarg5", "var notnull = 'hello'; getarg('notnull', 'def')", "hello"},
    {"sysfuncgetarg6", "var zero = 0; getarg('zero', 'def')", "0"},
    {"sysfuncgetarg7", "getarg('notdef')", ""},
    {"sysfuncgetarg8", "getarg('notdef', 'def')", "def"},
    {"sysfuncgetarg9", "var glob = 13; { var glob=9; getarg('glob'); }", "13"},
    {"sysfuncgetargs1", "var glob = 13; getargs().glob.isdefined();", "0"},
    {"sysfuncgetargs2", "var glob = 13; getargs().size();", "0"},
    {"sysfuncgetglobalvariables1", "var glob = 13; getglobalvariables().glob", "13"},
    {"sysfuncgetglobalvariables2", "var glob = 13; getglobalvariables().size()", "1"},
    {"sysfuncgetfunctionargs1",
     "function f(c, b, &a) {var loc1 = 3; {var loc2 = 'b'; a = 4; return getfunctionargs(); }} "
     "f(1,2,3);",
     "{a: 4, b: 2, c: 1}"},
    {"sysfuncgetfunctionargs2",
     "function f(c, b, a, ...) {var loc1 = 3; {var loc2 = 'b'; return getfunctionargs(); }} "
     "f(1,2,3,4,5,6,7,8,9,10);",
     "{a: 3, b: 2, c: 1, variableargs: [4,5,6,7,8,9,10]}"},

    // 72: Number tests.
    {"sysfuncisnumber1", "isnumber(-13)", "1"},
    {"sysfuncisnumber2", "isnumber('')", "0"},
    {"sysfuncisnumber3", "isnumber(null)", "0"},
    {"sysfuncisnumber4", "isnumber(13.76)", "1"},
    {"sysfuncishexnumber1", "ishexnumber('-13')", "0"},
    {"sysfuncishexnumber2", "ishexnumber('')", "0"},
    {"sysfuncishexnumber3", "ishexnumber('x13')", "0"},
    {"sysfuncishexnumber4", "ishexnumber('13.76')", "0"},
    {"sysfuncishexnumber5", "ishexnumber('3abcdef')", "1"},
    {"sysfuncishexnumber6", "ishexnumber('d30')", "1"},
    {"sysfuncishexnumber7", "ishexnumber(null)", "0"},

    // 83: Hex numbers, repeated eval and script files.
    {"sysfuncparsehex1", "eval('0x13')", "19"},
    {"sysfuncevaloften1", "var all; for (var i = 1; i <= 10; i++)  all.push(eval('i * 7')); all",
     "[7,14,21,28,35,42,49,56,63,70]"},
    {"sysfuncostrelexecute1",
     "var globalvar = 13; var tempscript = "
     "gettemporaryfolder('execute1.ostrel');tempscript.closedfilewritetext('return 12*globalvar'); "
     "var result = ostrelexecute(tempscript); tempscript.deletefileforever(); return result",
     "156"},
    {"sysfuncostrelexecute2",
     "var tempscript = "
     "gettemporaryfolder('execute2.ostrel');tempscript.closedfilewritetext('return 12*globalvar'); "
     "var result = ostrelexecute(tempscript); tempscript.deletefileforever(); return result",
     "Line 1 Col 11 variable not defined: globalvar", SuiteCheck::mustcontaintext},

    // 87: Character classes.
    {"sysfuncisalpha1", "isalpha(-13)", "0"},
    {"sysfuncisalpha2", "isalpha('abcdef')", "1"},
    {"sysfuncisalpha3", "isalpha('')", "0"},
    {"sysfuncisalpha4", "isalpha('x3')", "0"},
    {"sysfuncisalpha5", "isalpha(null)", "0"},
    {"sysfuncisalphanumeric1", "isalphanumeric(-13)", "0"},
    {"sysfuncisalphanumeric2", "isalphanumeric('abcdef')", "1"},
    {"sysfuncisalphanumeric3", "isalphanumeric('')", "0"},
    {"sysfuncisalphanumeric4", "isalphanumeric('x3')", "1"},
    {"sysfuncisalphanumeric5", "isalphanumeric(null)", "0"},
    {"sysfunciswhitespace1", "iswhitespace(-13)", "0"},
    {"sysfunciswhitespace2", "iswhitespace('abcdef')", "0"},
    {"sysfunciswhitespace3", "iswhitespace('')", "0"},
    {"sysfunciswhitespace4", "iswhitespace(' \\t\\r\\n')", "1"},
    {"sysfunciswhitespace5", "iswhitespace(null)", "0"},

    // 102: Vectors and structures.
    {"sysfuncisempty", "isempty('abcdef'+'ghijklmnopqrst'+'uvwxyz')", "0"},
    {"sysfuncisempty", "var e; isempty(e)", "1"},
    {"sysfuncpushpop",
     "var e; var sizelist = e.size(); push(e, 'ja'); sizelist += '|'+e.size(); pop(e); sizelist += "
     "'|'+e.size(); sizelist",
     "0|1|0"},
    {"sysfuncpushref", "var x = 13; var e; pushreference(e, x); e.pop() = 14; x;", "14"},
    {"sysfuncpopref", "var x = 13; var e; pushreference(e, x); var j; j =& e.pop(); j=14; x;",
     "14"},
    {"sysfuncshift1",
     "var e = [ 1 .. 5 ]; var first = e.shift(); 'first='+first+' list='+e.tostring()",
     "first=1 list=[2,3,4,5]"},
    {"sysfuncshift2", "var e = [ 1  ]; var s = shift(e); s = shift(e);", ""},
    {"sysfuncunshift", "var e = [ 1,2,3  ]; var s = unshift(e, 4); e.tostring();", "[4,1,2,3]"},
    {"sysfuncinsert1", "var e = [ 1,2,3  ]; var s = insert(e, 2, 4); e.tostring();", "[1,2,4,3]"},
    {"sysfuncinsert2", "var e = [ 1,2,3  ]; var s = insert(e, 5, 4); e.tostring();", "[1,2,3,,,4]"},
    {"sysfuncisempty", "var e; push(e, 'ja'); pop(e); isempty(e)", "1"},
    {"sysfunclengthvector", "var arr; arr[0] = 1; arr[2] = 1; arr[3] = 2; length(arr)", "4"},
    {"sysfunclengthstructure",
     "var structure; structure['a'] = 1; structure['z'] = 26; length(structure)", "2"},
    {"sysfuncpusharr", "var arr; push(arr, 'x'); push(arr, 'y'); arr.tostring(); ", "['x','y']"},
    {"sysfuncpoparr",
     "var arr; push(arr, 'x'); push(arr, 'y'); var pop1 = pop(arr); var pop2 = pop(arr); var pop3 "
     "= pop(arr); pop1+'+'+pop2+'+'+pop3.tostring()",
     "y+x+"},
    {"sysfunccontainsstructurekey",
     "var structure = { day: 13; month: 5; year: 1967; }; containskey(structure, 'year');", "1"},
    {"sysfunccontainsstructurenotkey",
     "var structure = { day: 13; month: 5; year: 1967; }; containskey(structure, 'xxx');", "0"},
    {"sysfunccontainsarrvalue", "var arr = [ 13,5, 1967]; containsvalue(arr, 1967);", "1"},
    {"sysfunccontainsarrnotvalue", "var arr = [ 13,5, 1967]; containsvalue(arr, 17);", "0"},
    {"sysfunccontainssubstring",
     "var s = 'day: 13; month: 5; year: 1967;'; containsvalue(s, '1967');", "1"},
    {"sysfunccontainsnotsubstring",
     "var s = 'day: 13; month: 5; year: 1967;'; containsvalue(s, '1968');", "0"},

    // 123: Replacing.
    {"sysfuncreplace1", "var s = 'through the never'; s.replace('e', 'E').replace('ou', 'OU'); ",
     "thrOUgh thE nEvEr"},
    {"sysfuncreplace2",
     "var s = 'we have the thesis'; var options = { ignorecase:true; wordsonly:true; }; "
     "s.replace('THE', 'a', options); ",
     "we have a thesis"},
    {"sysfuncreplace3",
     "var s = 'sounds like a melody'; var options = defaultreplaceoptions(); "
     "options.ignorecase=false; s.replace('O', '-o-', options); ",
     "sounds like a melody"},
    {"sysfuncreplace4",
     "var s = 'sounds like a melody'; var options = defaultreplaceoptions(); "
     "options.ignorecase=true; options.replaceall=true; s.replace('O', '-o-', options); ",
     "s-o-unds like a mel-o-dy"},
    {"sysfuncreplace5",
     "var s = 'sounds like a melody'; var options = defaultreplaceoptions(); "
     "options.ignorecase=true; options.replaceall=false; s.replace('O', '-o-', options); ",
     "s-o-unds like a melody"},
    {"sysfuncreplace6",
     "var s = 'sounds like a melody'; var options = { regularexpressions: true, ignorecase: false, "
     "replaceall: true }; s.replace('[AEIOU]', '_', options); ",
     "sounds like a melody"},
    {"sysfuncreplace7",
     "var s = 'sounds like a melody'; var options = { regularexpressions: true, ignorecase: true, "
     "replaceall: true }; s.replace('[AEIOU]', '_', options); ",
     "s__nds l_k_ _ m_l_dy"},
    {"sysfuncreplace8",
     "var s = '\xC3\x84nderung'; var options = { encodenotascii: true }; "
     "s.replace('Q_xC3_EQ_x84_E', 'Q_xC3_EQ_xA4_E', options); ",
     "\xC3\xA4nderung"},
    {"sysfuncreplace9",
     "var s = '\xC3\x84nderung'; var options = { regularexpressions:false }; try { "
     "s.replace('\\xc3\\x84', '\\xc3\\xa4', options); } catch(var e) { return '<'+e.what+'>'; }",
     "\xC3\xA4nderung"},
    {"sysfuncreplace10",
     "var s = '\xC3\x84nderung'; var options = { regularexpressions:true }; try { "
     "s.replace('\\\\xc3\\\\x84', '\\\\xc3\\\\xa4', options); } catch(var e) { return "
     "'<'+e.what+'>'; }",
     "<regular expression error>"},
    {"sysfuncdefaultreplaceoptions", "defaultreplaceoptions()",
     "{encodenotascii: 0, ignorecase: 0, regularexpressions: 0, replaceall: 1, wholeonly: 0, "
     "wordsonly: 0}"},

    // 134: Clearing a vector.
    {"sysfunccleararr", "var arr; push(arr, 'x'); push(arr, 'y'); clear(arr); arr.tostring(); ",
     "[]"},

    // 135: Substrings, search, trimming and quoting.
    {"sysfuncmid", "mid('abcdef', 3)", "def"},
    {"sysfuncmid", "mid('abcdef', 3, 2)", "de"},
    {"sysfuncindex1", "index('abcdef', 'z')", "-1"},
    {"sysfuncindex2", "index('abcdef', 'd')", "3"},
    {"sysfuncindex3", "index('abcdef', 'bcd',1)", "1"},
    {"sysfuncindex4", "index('abcdef', 'bcd', 2)", "-1"},
    {"sysfuncrindex1", "rindex('abcdef', 'z')", "-1"},
    {"sysfuncrindex2", "rindex('abcdef', 'd')", "3"},
    {"sysfuncrindex3", "rindex('abcdef', 'bcd',10)", "1"},
    {"sysfuncrindex4", "rindex('abcdef', 'bcd', 0)", "-1"},
    {"sysfuncfill", "fill('abcdefg', 1,5,'AB')", "aABABAg"},
    {"sysfunccontainstext1", "containstext('abcdef', 'z')", "0"},
    {"sysfunccontainstext2", "containstext('abcdef', 'd')", "1"},
    {"sysfunctextstartswith1", "textstartswith('abcdef', 'f')", "0"},
    {"sysfunctextstartswith2", "textstartswith('abcdef', 'a')", "1"},
    {"sysfunctextendswith1", "textendswith('abcdef', 'a')", "0"},
    {"sysfunctextendswith2", "textendswith('abcdef', 'f')", "1"},
    {"sysfunctextendswith3", "textendswith('c:\\\\Windows\\\\', '\\\\')", "1"},
    {"sysfuncleft1", "left('abcdef', 3)", "abc"},
    {"sysfuncleft2", "var s = (string)left((string)'01234', 2); s.length()", "2"},
    {"sysfuncleft3", "'F0 01 02 03 F7'.left(127).length()", "14"},
    {"sysfuncrightpositive", "right('abcdef', 3)", "def"},
    {"sysfuncrightnegative", "right('abcdef', -3)",
     "<error> sysfuncrightnegative Line 1 Col 1 right optional length position argument must be a "
     "positive number"},
    {"sysfuncshortcut1", "shortcut('abcdefghijkl', 6)", "abc..."},
    {"sysfuncshortcut2", "shortcut('abcdefghijkl',20);", "abcdefghijkl"},
    {"sysfuncshortcut3", "shortcut('abcdefghijkl',3);", "..."},
    {"sysfuncshortmiddlecut1", "shortmiddlecut('abcdefghijkl', 6)", "ab...l"},
    {"sysfuncshortmiddlecut2", "shortmiddlecut('abcdefghijkl',20);", "abcdefghijkl"},
    {"sysfuncshortmiddlecut3", "shortmiddlecut('abcdefghijkl',3);", "..."},
    {"sysfunctrim", "trim(__multiline__('    abcdef  \t\n\r'))", "abcdef"},
    {"teststring9", "var s = trim(\".\"); if (s == '') return 1; else return 0;", "0"},
    {"sysfunctrimleft", "trimleft('    abcdef    ')", "abcdef    "},
    {"sysfunctrimright", "trimright('    abcdef    ')", "    abcdef"},

    // 168: Text comparison.
    {"sysfuncstrcmp1", "strcmp(123,25)", "-1"},
    {"sysfuncstrcmp2", "strcmp(123,123)", "0"},
    {"sysfuncstrcmp3", "strcmp('ARBEIT','arbeit')", "-1"},
    {"sysfuncstricmp1", "stricmp('arbeit','Arbeit')", "0"},
    {"sysfuncstricmp2", "stricmp('erde','BACH')", "1"},

    // 173: Escaping and quoting.
    {"sysfuncescapestring1", "escapestring('\\'\\r\\n\\\\\xFC')", "\\'\\r\\n\\\\\xFC"},
    {"sysfuncquotestring1", "quotestring('hello \"world')", "'hello \\\"world'"},

    // 175: Characters.
    {"sysfuncord", "ord('A')", "65"},
    {"sysfuncchr1", "chr(65)", "A"},
    {"sysfuncchr0", "chr(0).length()", "1"},
    {"sysfunctoupper", "toupper('abcDEF1_')", "ABCDEF1_"},
    {"sysfunctolower", "tolower('abcDEF1_')", "abcdef1_"},

    // 180: Splitting.
    {"sysfuncsplit", "var arr = split('a,b,c,d,e');arr.tostring()", "['a','b','c','d','e']"},
    {"sysfuncsplitlines1",
     "var arr = splitlines('a \\r\\n b\\n c\\r\\n\\r\\nd e', false);arr.tostring()",
     "['a \\r\\n',' b\\n',' c\\r\\n','\\r\\n','d e']"},
    {"sysfuncsplitlines2",
     "var arr = splitlines('a \\r\\n b\\n c\\r\\n\\r\\nd e', true);arr.tostring()",
     "['a',' b',' c','','d e']"},
    {"sysfuncsplitwords1",
     "var arr = splitwords('a \\r\\n b\\n c,d\\r\\n\\r\\nd?e');arr.tostring()",
     "['a','b','c','d','d?e']"},
    {"sysfuncsplitwords2",
     "var arr = splitwords('a b\\n c\\r\\n\\r\\nd, e', '\\t\\r\\n?,;!');arr.tostring()",
     "['a b',' c','d',' e']"},

    // 185: Character codes.
    {"sysfuncchrlow", "chr(43)", "+"},
    {"sysfuncchrhigh", "chr(255)", "\xFF"},

    // 187: Options and patterns: like, match and substitute.
    {"sysfunclikestar1",
     "var x = 'hellohello'; var pattern= '*ello*h*'; like(x, pattern) ? 'true' : 'false'", "true"},
    {"sysfunclikestar2",
     "var x = '* hellohello [1-9] ?'; var pattern= '*ello*h*'; like(x, pattern) ? 'true' : 'false'",
     "true"},
    {"sysfunclikerangeanddigit",
     "var x = 'hello3hello'; var pattern= 'h[ae]llo#h[ae]llo'; like(x, pattern) ? 'true' : 'false'",
     "true"},
    {"sysfuncnotlike", "var x = 'hellohello'; var pattern= '*ello*h*h***'; like(x, pattern)", "0"},
    {"sysfunclikerangeplus", "like(17, '[0-9]+') ? 'true' : 'false'", "false"},
    {"sysfuncregexpmatchsimple1", "match('hello', '^h[el]+o$')", "1"},
    {"sysfuncregexpmatchsimple2", "match('hello', '^h[al]+o$')", "0"},
    {"sysfuncregexpmatchsimple3", "match('hello', 'll')", "1"},
    {"sysfuncregexpmatchsimple4", "match('hello', 'E')", "0"},
    {"sysfuncregexpmatchparts1",
     "var x; var whole; match('hello', '^h([el]+)o$', whole, x); whole+'|'+x", "hello|ell"},
    {"sysfuncregexpmatchparts2", "var x; match('hello', '^h([al]+)o$', x); x.isdefined()", "0"},
    {"sysfuncregexpsubstitutesimple1", "substitute('hello', 'e', 'a'); ", "hallo"},
    {"sysfuncregexpsubstitutesimple2", "substitute('hello', 'a', 'E'); ", "hello"},
    {"sysfuncregexpsubstitutesimple3", "substitute('hello Lord', 'l', 'L', 'gi'); ", "heLLo Lord"},
    {"sysfuncregexpsubstitutesimple4",
     "substitute('its all about geeksforgeeks', '(geeks)(.*)', '$2', ''); ",
     "its all about forgeeks"},
    {"sysfuncregexpsubstitutesimple5", "substitute('hello hello', 'llo$', 'lp!', ''); ",
     "hello help!"},
    {"sysfuncregexpsubstitutesimple6", "substitute('hello kelbot', '^hel', 'hal'); ",
     "hallo kelbot"},
    {"sysfuncregexpsubstitutesimple7",
     "substitute('hello\\nmy dear\\nfall in love\\nmy dear\\n', '\\n', '\\n\\n', 'gs'); ",
     "hello\n\nmy dear\n\nfall in love\n\nmy dear\n\n"},
    {"sysfuncregexpmatchubstituteparts1",
     "var a, b; match('hello', '^h([el]*)(o+)$', null, a, b); a+'|'+b", "ell|o"},
    {"sysfuncregexpsubstituteparts1", "substitute('hello', 'h([el]+)(o+)', 'h$1...$2'); ",
     "hell...o"},

    // 207: Joining.
    {"sysfuncjoin1", "var arr; arr[0] = 'hello'; arr[1] = 'world'; join(' ',arr, '!')",
     "hello world !"},
    {"sysfuncjoin2", "var arr; arr[0] = 'hello'; arr[1] = 'world'; join(' ', arr)", "hello world"},
    {"sysfuncconcat1", "var arr; arr[0] = 'hello'; arr[1] = 'world'; concat('<', arr, '>')",
     "<helloworld>"},
    {"sysfuncconcat2", "var arr; arr[0] = 'hello'; arr[1] = 'world'; concat(arr)", "helloworld"},

    // 211: Date and time, random numbers and the environment.
    {"sysfuncgetdatestring", "var date = getdatestring(); length(split(date, '.'))", "3"},
    {"sysfuncgettimestring",
     "var time = gettimestring(); like(time, '?"
     "?:?"
     "?:?"
     "?')",
     "1"},
    {"sysfuncgetdatetime", "var datetime = getdatetime(); datetime.year >= 2020", "1"},
    {"sysfunctime2seconds", "time2seconds('1:05')", "65"},
    {"sysfunctime2seconds", "time2seconds('10:11:12')", "36672"},
    {"sysfunctime2seconds", "time2seconds('0:67')",
     "<error> sysfunctime2seconds Line 1 Col 1 existing time string expected (e.g. h:mm:ss or "
     "mm:ss)"},
    {"sysfuncseconds2time", "seconds2time(67)", "{hour: 0, minute: 1, second: 7}"},
    {"sysfuncrandom", "var x = random(); x >= 0 && x <= 1.0", "1"},
    {"sysfuncrandom", "var x = random(10); x>= 0 && x <= 9;", "1"},
    {"sysfuncstartrandom",
     "var list; for (var i = 0; i < 10; i++) { startrandom(0); list.push(random(1000000)); }; list",
     "[454315,454315,454315,454315,454315,454315,454315,454315,454315,454315]"},
    {"sysfuncenv", "setenv('newenv', 13); getenv('newenv')", "13"},

    // 222: Formatting, printing, and the checks of what each print left.
    {"sysfuncsprintf", "sprintf('%05d-%s=%c%5.3f', 23, 'tax', 43, 3.14)", "00023-tax=+3.140"},
    {"sysfuncsprintfvariable", "sprintf('%0*d-%s=%c%*.*f', 5, 23, 'tax', 43, 5, 3, 3.14)",
     "00023-tax=+3.140"},
    {"sysfuncprint1", "print('abcdef'+'ghijklmnopqrst'+'uvwxyz\\n')", "1"},
    {"testoutputofprint1",
     {},
     "abcdefghijklmnopqrstuvwxyz\n",
     SuiteCheck::areequal,
     SuiteField::outputtext},
    {"sysfuncprint2", "println('abcdef'+'ghijklmnopqrst'+'uvwxyz')", "1"},
    {"testoutputofprint2",
     {},
     "abcdefghijklmnopqrstuvwxyz\n",
     SuiteCheck::areequal,
     SuiteField::outputtext},
    {"sysfuncprint3", "printf('%04X %03x', 63, 0x2A)", "1"},
    {"testoutputofprint3", {}, "003F 02a", SuiteCheck::areequal, SuiteField::outputtext},
    {"sysfuncprint4", "print('abcdef','ghijklmnopqrst','uvwxyz\\n')", "1"},
    {"testoutputofprint4",
     {},
     "abcdefghijklmnopqrstuvwxyz\n",
     SuiteCheck::areequal,
     SuiteField::outputtext},
    {"sysfuncprint5", "println()", "1"},
    {"testoutputofprint5", {}, "\n", SuiteCheck::areequal, SuiteField::outputtext},
    {"sysfuncprint6", "print('hello')", "1"},
    {"testoutputofprint6", {}, "hello", SuiteCheck::areequal, SuiteField::outputtext},
    {"sysfuncprint7", "println('hello')", "1"},
    {"testoutputofprint7", {}, "hello\n", SuiteCheck::areequal, SuiteField::outputtext},
    {"sysfuncprinterror1", "printerror('abcdef'+'ghijklmnopqrst'+'uvwxyz\\n')", "1"},
    {"testoutputofprinterror1",
     {},
     "abcdefghijklmnopqrstuvwxyz\n",
     SuiteCheck::areequal,
     SuiteField::errortext},
    {"sysfuncprinterror2", "printerrorln('abcdef'+'ghijklmnopqrst'+'uvwxyz')", "1"},
    {"testoutputofprinterror2",
     {},
     "abcdefghijklmnopqrstuvwxyz\n",
     SuiteCheck::areequal,
     SuiteField::errortext},
    {"sysfuncprinterror3", "printerrorf('%04X %03x', 63, 0x2A)", "1"},
    {"testoutputofprinterror3", {}, "003F 02a", SuiteCheck::areequal, SuiteField::errortext},
    {"sysfuncprinterror4", "printerror('abcdef','ghijklmnopqrst','uvwxyz\\n')", "1"},
    {"testoutputofprinterror4",
     {},
     "abcdefghijklmnopqrstuvwxyz\n",
     SuiteCheck::areequal,
     SuiteField::errortext},
    {"sysfuncprinterror5", "printerrorln()", "1"},
    {"testoutputofprinterror5", {}, "\n", SuiteCheck::areequal, SuiteField::errortext},
    {"sysfuncprinterror6", "printerror('hello')", "1"},
    {"testoutputofprinterror6", {}, "hello", SuiteCheck::areequal, SuiteField::errortext},
    {"sysfuncprinterror7", "printerrorln('hello')", "1"},
    {"testoutputofprinterror7", {}, "hello\n", SuiteCheck::areequal, SuiteField::errortext},

    // 252: Folders and paths; the special folders in their Linux form.
    {"sysfuncgettemporaryfolder",
     "var t = gettemporaryfolder(); t.index('/') == 0 && t.right(1) == '/' && directoryexists(t)",
     "1"},
    {"sysfuncgetpersonalfolder",
     "getpersonalfolder().right(1) == '/' && directoryexists(getpersonalfolder())", "1"},
    {"sysfuncgetprogramfolder", "getprogramfolder().index('/') == 0", "1"},
    {"sysfuncgetprogramfolder2", "getprogramfolder('Larkwood Labs', 'LORVIK').index('/')", "0"},
    {"sysfuncgetappdatafolder", "getapplicationdatafolder().index('/') == 0", "1"},
    {"sysfuncgetappdatafolder2", "getapplicationdatafolder('Larkwood Labs', 'LORVIK').index('/')",
     "0"},
    {"sysfuncjoinpath1", "joinpath('y:\\\\', 'util', 'lorvik.exe');", "y:\\util\\lorvik.exe"},
    {"sysfuncjoinpath2", "var arr = ['y:\\\\', 'util', 'lorvik.exe']; joinpath(arr)",
     "y:\\util\\lorvik.exe"},
    {"sysfuncgetfilename", "getfilename('y:\\\\midi folder\\\\sweet toxic love.mId');",
     "sweet toxic love.mId"},
    {"sysfuncgetdirectory", "getdirectory('y:\\\\midi folder\\\\sweet toxic love.mId');",
     "y:\\midi folder\\"},
    {"sysfuncgetfileextension", "getfileextension('y:\\\\midi folder\\\\sweet toxic love.mId');",
     ".mId"},
    {"sysfuncremovefileextension",
     "removefileextension('y:\\\\midi folder\\\\sweet toxic love.mId');",
     "y:\\midi folder\\sweet toxic love"},
    {"sysfuncquotepath1", "quotepath('y:\\\\midi folder\\\\sweet toxic love.mid');",
     "\"y:\\midi folder\\sweet toxic love.mid\""},
    {"sysfuncquotepath2", "quotepath('y:\\\\mi\\'di fol\"der\\\\');",
     "\"y:\\mi'di fol\\\"der\\\\\""},
    {"sysfuncquotepath3", "quotepath('')", "\"\""},
    {"sysfuncquotepath4", "quotepath('y:\\\\midi\\\\sweet.mid');", "\"y:\\midi\\sweet.mid\""},
    {"sysfuncgetfullpathcd",
     "joinpath(getfullpath('.'),'anyfilename.ext').toupper().index('/ANYFILENAME.EXT') > 0;", "1"},

    // 269: Profiles and files.
    {"sysfuncprofilestring",
     "var ini = gettemporaryfolder('testprofilestring.ini'); writeprofilestring(ini, 'Settings', "
     "'stringfeld1', 'feldwert');getprofilestring(ini, 'Settings', 'stringfeld1');",
     "feldwert"},
    {"sysfuncprofilewritebool",
     "var ini = gettemporaryfolder('testprofilestring.ini'); writeprofilebool(ini, 'Settings', "
     "'boolfeld1', true);getprofilebool(ini, 'Settings', 'boolfeld1');",
     "1"},
    {"sysfuncprofilegetbool",
     "var ini = gettemporaryfolder('testprofilestring.ini'); writeprofilestring(ini, 'Settings', "
     "'boolfeld2', 'yes');getprofilebool(ini, 'Settings', 'boolfeld2');",
     "1"},
    {"sysfunccopyfile",
     "var ini = gettemporaryfolder('testprofilestring1.ini'); writeprofilestring(ini, 'Settings', "
     "'stringfeld1', 'feldwert'); var copyini=gettemporaryfolder('copytestprofilestring1.ini'); "
     "copyfile(copyini,ini); getprofilestring(copyini, 'Settings', 'stringfeld1')",
     "feldwert"},
    {"sysfunccopybinaryfile1",
     "var datdest = gettemporaryfolder('testbinary1.dat'); datdest.closedfilewritetext('ABCDEF'); "
     "var datsrc = gettemporaryfolder('testbinary2.dat');datsrc.closedfilewritetext('XYZ_'); "
     "copybinaryfile(datdest, 3, datsrc, 1,2);var result=datdest.closedfilereadtext(); "
     "datdest.deletefileforever(); datsrc.deletefileforever(); return result;",
     "ABCYZF"},
    {"sysfunccopybinaryfile2",
     "var datdest = gettemporaryfolder('testbinary1.dat'); datdest.closedfilewritetext('ABCDEF'); "
     "var datsrc = gettemporaryfolder('testbinary2.dat');datsrc.closedfilewritetext('XYZ'); "
     "copybinaryfile(datdest, 6, datsrc, 1);var result = datdest.closedfilereadtext(); "
     "datdest.deletefileforever(); datsrc.deletefileforever(); return result;",
     "ABCDEFYZ"},
    {"sysfunccopybinaryfile3",
     "var datdest = gettemporaryfolder('testbinary1.dat'); datdest.deletefileforever(); var datsrc "
     "= gettemporaryfolder('testbinary2.dat');datsrc.closedfilewritetext('XYZ'); "
     "copybinaryfile(datdest, 0, datsrc, 1);var result=datdest.closedfilereadtext(); "
     "datsrc.deletefileforever(); return result;",
     "YZ"},
    {"sysfunccopybinaryfile4",
     "var datsrc = gettemporaryfolder('testbinary1.dat'); "
     "datsrc.deletefileforever();datsrc.closedfilewritebinary('\\x00\\x01\\x02\\x03'); var datdest "
     "= gettemporaryfolder('testbinary2.dat');datdest.deletefileforever(); copybinaryfile(datdest, "
     "0, datsrc, 4, 0);var result=datdest.fileexists() ? datdest.filesize() : 'not "
     "found';datsrc.deletefileforever();datdest.deletefileforever(); return result;",
     "0"},
    {"sysfuncclosedfilewritebinary1",
     "var datdest = gettemporaryfolder('testbinary1.dat'); "
     "datdest.closedfilewritebinary('\\x00\\x01\\x02\\x03'); var "
     "result=datdest.closedfilereadbinary();datdest.deletefileforever(); return "
     "escapestring(result);",
     "\\0\\x01\\x02\\x03"},
    {"sysfuncclosedfilewritebinary2",
     "var datdest = gettemporaryfolder('testbinary1.dat'); "
     "datdest.deletefileforever();datdest.closedfilewritebinary(''); var result = "
     "datdest.fileexists() ? datdest.filesize() : 'not found'; datdest.deletefileforever(); return "
     "result;",
     "0"},

    // 279: The log, and the check of what it left.
    {"sysfunclogfile", "logmessage('hello world');", "hello world"},
    {"testoutputoflogmessage1", {}, "hello world", SuiteCheck::areequal, SuiteField::logtext},

    // 281: Files and folders.
    {"sysfuncfileexists1", "fileexists('invented.dat')", "0"},
    {"sysfuncfileexists2", "fileexists('/etc/passwd')", "1"},
    {"sysfuncfileexists3",
     "var d = gettemporaryfolder('new009.dir'); createdirectory(d); var exists = fileexists(d); "
     "deletedirectory(d); exists;",
     "0"},
    {"sysfuncfilesize", "filesize('invented.dat')", "0"},
    {"sysfuncreadlines",
     "var file = gettemporaryfolder('testwrite.txt'); closedfilewritetext(file, 'line "
     "1\\nline2\\nline3\\n'); var arr= closedfilereadlines(file); arr.size()",
     "3"},
    {"sysfuncwritelines",
     "var file = gettemporaryfolder('testwrite.txt'); var lines = [ 'a', 'b\\n', 'c' ]; "
     "closedfilewritelines(file, lines); var arr= closedfilereadlines(file); ",
     "['a','b','c']"},
    {"sysfuncreadtext",
     "var file = gettemporaryfolder('testwrite.txt'); closedfilewritetext(file, "
     "'abcdefghijklmnopqrstuvwxyz'); closedfileappendtext(file, '\\n'); var arr= "
     "closedfilereadtext(file); arr.size()",
     "27"},
    {"sysfuncreadbinary",
     "var file = gettemporaryfolder('testwrite.txt'); closedfilewritetext(file, "
     "'abcdefghijklmnopqrstuvwxyz\\n'); var arr= closedfilereadbinary(file); arr.size()",
     "28"},
    {"sysfuncwriterestricted", "var file = 'c:\\xxx.txt'; closedfilewritetext(file, 'test');",
     "<error> sysfuncwriterestricted Line 1 Col 26 no permission to write file"},
    {"sysfuncwritebinary1",
     "var file = gettemporaryfilename('.txt'); var f1 = fileopen(file, 'w'); "
     "f1.openfilewritebinary('hello\\nmuerbel');var pos=f1.openfilepos();f1.openfileclose(); var "
     "f2 = file.fileopen('r'); f2.openfileseekbegin(0);var data = f2.openfilereadbinary(pos); "
     "f2.openfileclose(); var size = file.filesize(); file.deletefileforever(); data + "
     "'|pos='+pos+'|size='+size",
     "hello\nmuerbel|pos=13|size=13"},
    {"sysfuncchangesize1",
     "var file = gettemporaryfilename('.txt'); var f1 = fileopen(file, 'w'); "
     "f1.openfilewritebinary('hello\\nmuerbel');f1.openfilechangesize(5);f1.openfileclose(); var "
     "f2 = file.fileopen('r'); f2.openfileseekbegin(0);var fsize = f2.openfilesize(); var data = "
     "f2.openfilereadbinary(fsize); f2.openfileclose(); var size = file.filesize(); "
     "file.deletefileforever(); data + '|fsize='+fsize+'|size='+size",
     "hello|fsize=5|size=5"},
    {"sysfuncwritetext1",
     "var file = gettemporaryfilename('.txt'); var f1 = fileopen(file, 'w'); "
     "f1.openfilewritetext('hello\\nmuerbel');var pos=f1.openfilepos();f1.openfileclose(); var f2 "
     "= file.fileopen('r'); f2.openfileseekbegin(0);var f2size = f2.filesize(); var data = "
     "f2.openfilereadbinary(f2size); f2.openfileclose(); var size = file.filesize(); "
     "file.deletefileforever(); data + '|f2size='+f2size+'|size='+size",
     "hello\r\nmuerbel|f2size=14|size=14"},
    {"sysfuncdeletefileforever",
     "var file = gettemporaryfolder('testdelete.txt'); closedfilewritetext(file, 'abcdef'); var "
     "existedbefore=fileexists(file); var success=deletefileforever(file); var existedafter = "
     "fileexists(file); 'before='+existedbefore +', success='+ success+', after='+existedafter",
     "before=1, success=1, after=0"},
    {"sysfuncequalfiles1",
     "var file = gettemporaryfolder('testequal.txt'); closedfilewritetext(file, 'abcdef'); var "
     "eq=equalfiles(file, file); deletefileforever(file); eq",
     "1"},
    {"sysfuncequalfiles2",
     "var file1 = gettemporaryfolder('testequal1.txt'); closedfilewritetext(file1, 'abcdef');  var "
     "file2= gettemporaryfolder('testequal2.txt'); closedfilewritetext(file2, 'abcxef'); var "
     "eq=equalfiles(file1, file2); deletefileforever(file1); deletefileforever(file2); eq",
     "0"},
    {"sysfuncreaddirectory", "readdirectory('/etc/').size() > 0", "1"},
    {"sysfunccreatedirectory",
     "var temp = gettemporaryfolder('new001.dir'); deletedirectory(temp); createdirectory(temp); "
     "directoryexists(temp)",
     "1"},
    {"sysfuncdirectoryexists1",
     "var dir = gettemporaryfolder().joinpath('new002.dir', 'new004.dir'); createdirectory(dir); "
     "var direxists = directoryexists(dir);deletedirectory(dir);direxists;",
     "1"},
    {"sysfuncdirectoryexists2", "directoryexists('c:\\\\doesnotexist\\\\');", "0"},
    {"sysfuncdirectoryexists3",
     "var dir = gettemporaryfolder().joinpath('new002.dir','new005.dir'); createdirectory(dir); "
     "var file=joinpath(dir, 'new006.file');closedfilewritetext(file, 'abcdef'); var direxists = "
     "directoryexists(dir); var direxists2 = directoryexists(file); var fileexists = "
     "fileexists(file); var fileexists2 = fileexists(dir); "
     "deletefileforever(file);deletedirectory(dir); 'f1='+fileexists + '|d1='+direxists + "
     "'|f2='+fileexists2 + '|d2='+direxists2;",
     "f1=1|d1=1|f2=0|d2=0"},
    {"sysfunccreatedirectories",
     "var temp = gettemporaryfolder().joinpath('new002.dir','new003.dir'); deletedirectory(temp); "
     "createdirectories(temp); directoryexists(temp)",
     "1"},

    // 302: Temporary names and folders.
    {"sysfuncgettemporaryfilename1", "gettemporaryfilename('.mid').right(4)", ".mid"},
    {"sysfuncgettemporaryfilename2",
     "var n= gettemporaryfilename('hero','.mid'); n.index('\\hero') > 0 && n.right(4) == '.mid'",
     "1"},
    {"sysfuncgettemporaryfolder1", "gettemporaryfolder('.mid').right(4)", ".mid"},
    {"sysfuncgettemporaryfolder2",
     "var n = gettemporaryfolder('hero','.mid'); n.index('\\hero') > 0 && n.right(4) == '.mid'",
     "1"},

    // 306: Numbers and mathematics.
    {"sysfuncabs1", "abs(-3)", "3"},
    {"sysfuncabs2", "abs(-3.5)", "3.500000"},
    {"sysfuncmin1", "min(0, -3, 2)", "-3"},
    {"sysfuncmin2", "min(-3, 3.5, 2)", "-3"},
    {"sysfuncmin3", "var a = [-3, 3.5, 2]; min(a);", "-3"},
    {"sysfuncmax1", "max(0, -3, 2)", "2"},
    {"sysfuncmax2", "max(-3, 1.5, 2)", "2"},
    {"sysfuncmax3", "var a = [-3, 3.5, 2]; max(a);", "3.5"},
    {"sysfuncsum1", "sum(0, -3, 2)", "-1"},
    {"sysfuncsum2", "sum(-3, 1.5, 2)", "0.500000"},
    {"sysfuncavg1", "average(1,2,3,4,5,6,7,8,9,10)", "5.500000"},
    {"sysfuncavg2", "average(1, 2, 3)", "2"},
    {"sysfuncswap1", "var a = 'A'; var b='B'; swap(a,b); a+b", "BA"},
    {"sysfuncswap2", "var a = { name: 'dorvik'; age:51;};  var b=[ 1,2,3]; swap(a,b); a+b",
     "[1,2,3]{age: 51, name: 'dorvik'}"},
    {"sysfuncpow1", "pow(2.0,4.0)", "16"},
    {"sysfuncpow2", "pow(16,-2)", "0.003906"},
    {"sysfuncdiv1", "div(16,3)", "5"},
    {"sysfuncdiv2", "div(16.5,3.2)", "5"},
    {"sysfuncdiv3", "div(16,0.000)", "<error> sysfuncdiv3 Line 1 Col 1 division by 0"},
    {"sysfuncsin", "sin(pi)", "-0.000000"},
    {"sysfunccos", "cos(pi)", "-1.000000"},
    {"sysfuncsqrt", "sqr(sqrt(16))", "16"},
    {"sysfuncsqrtneg", "sqrt(-16)",
     "<error> sysfuncsqrtneg Line 1 Col 1 function sqrt requires a positive number argument"},
    {"sysfuncceil1", "ceil(3.2)", "4"},
    {"sysfuncceil2", "ceil(-3.2)", "-3"},
    {"sysfuncfloor1", "floor(3.14)", "3"},
    {"sysfuncfloor2", "floor(-3.14)", "-4"},
    {"sysfuncfract", "fract(3.14)", "0.140000"},
    {"sysfuncfract", "fract(-3.14)", "-0.140000"},
    {"sysfuncmodf", "modf(3.14)", "3"},
    {"sysfuncfmod1", "fmod(5.1, 3)", "2.100000"},
    {"sysfuncfmod2", "fmod(5.1, 0)", "<error> sysfuncfmod2 Line 1 Col 1 division by 0"},
    {"sysfuncodd1", "odd(65)", "1"},
    {"sysfuncodd2", "odd(65+1)", "0"},
    {"sysfuncodd3", "odd(3.7)",
     "<error> sysfuncodd3 Line 1 Col 1 function odd($) requires an integer number argument"},
    {"sysfuncround1", "round(3.1)", "3"},
    {"sysfuncround2", "round(3.5)", "4"},
    {"sysfuncround3", "round(-3.9)", "-4"},
    {"sysfuncround4", "round(3.75, 1)", "3.800000"},
    {"sysfuncround5", "round(3.753211, 2)", "3.750000"},
    {"sysfuncround6", "round('13a', 2)",
     "<error> sysfuncround6 Line 1 Col 1 function round($) requires a number as first argument"},
    {"sysfuncround7", "round(3.753211, 17)",
     "<error> sysfuncround7 Line 1 Col 1 function round($$) requires an integer number 0-10 as "
     "second argument"},

    // 348: Calls by name.
    {"sysfunccallfunction1", "callfunction('notexisting', 2, 4)",
     "<error> sysfunccallfunction1 Line 1 Col 1 function not existing: notexisting($$)"},
    {"sysfunccallfunction2", "callfunction('pow', 2, 4)", "16"},
    {"sysfunccallfunction3", "callfunction('max', 2, 4, 3, -3)", "4"},
    {"sysfunccallfunction4", "function myfunc(a,b) { return a * b; } callfunction('myfunc', 2, -4)",
     "-8"},
    {"sysfunccallfunction5",
     "function myfunc(&refa,valueb) { return refa++ * valueb++; }; var x = 2, y = -4; "
     "callfunction('myfunc', x, y)+'|'+x+'|'+y",
     "-8|3|-4"},
    {"sysfunccallfunction6",
     "var a = { x: 10 }; var b = { x: 11}; function myfunc(&refstruct,valuestruct) { refstruct.x = "
     "13; valuestruct.x = 14; }; myfunc(a, b); a + '|'+b",
     "{x: 13}|{x: 11}"},
    {"sysfunccallfunction7",
     "var a = [ 10, 11 ]; var b = [ 8, 9]; function myfunc(&refvector,valuevector) { refvector[0] "
     "= 100; valuevector[0]=18; refvector.push(50); valuevector.push(30); }; myfunc(a, b); a + "
     "'|'+b",
     "[100,11,50]|[8,9]"},
    {"sysfunccallfunction8",
     "function myfunc(a,b) { return a * b; }\nif (myfunc(3,4)\n{\nvar x = 17;\n}\n",
     "<error> sysfunccallfunction8 Line 4 Col 1 invalid syntax: unexpected token var"},
    {"sysfunccallfunction9",
     "function myfunc(a,b) { return { 'x': 3, 'y': 4 }; }\nif (myfunc(3,4)\n{'x'} == 3){ return 3; "
     "} else return 4;\n",
     "3"},
    {"sysfunccallfunction10",
     "function sum() { return 0; } function sum(a,b) { return a+b; } callfunction('sum(a,b)',3,4);",
     "7"},
    {"sysfunccallfunction11",
     "function ::sum(a,b) { return 0; } function other::sum(a,b) { return a + '+' + b; } "
     "callfunction('other::sum(a,b)',3,4);",
     "3+4"},
    {"sysfunccallfunction12",
     "var x = [{ name: 'Dorvik', 'age' : 53; }]; function other::getage(&a,b) { foreach (var m in "
     "a) if (m.name == b) return m.age;  return null; } x.other::getage('Dorvik');",
     "53"},

    // 360: Collection keys and values, sorting and filtering.
    {"sysfunccollectionkeys",
     "var struct = { 'name': 'Muerbel'; 'day':  13; 'month': 5; 'year': 1967; 'color': 'blue'}; "
     "collectionkeys(struct);",
     "['color','day','month','name','year']"},
    {"sysfunccollectionvalues",
     "var struct = { 'name': 'Muerbel'; 'day':  13; 'month': 5; 'year': 1967; 'color': 'blue'}; "
     "collectionvalues(struct);",
     "['blue',13,5,'Muerbel',1967]"},
    {"sysfuncsort1",
     "var struct = { 'name': 'Muerbel'; 'day':  13; 'month': 5; 'year': 1967; 'color': 'blue'}; "
     "sort(collectionvalues(struct));",
     "[5,13,1967,'Muerbel','blue']"},
    {"sysfuncsort2", "sort([100,20,3])", "[3,20,100]"},
    {"sysfuncsortalphabetic1",
     "var struct = { 'name': 'Muerbel'; 'day':  13; 'month': 5; 'year': 1967; 'color': 'blue'}; "
     "sortalphabetic(collectionvalues(struct));",
     "[13,1967,5,'Muerbel','blue']"},
    {"sysfuncsortalphabetic2", "sortalphabetic([100,20,3])", "[100,20,3]"},
    {"sysfuncinversesort1",
     "var struct = { 'name': 'Muerbel'; 'day':  13; 'month': 5; 'year': 1967; 'color': 'blue'}; "
     "inversesort(collectionvalues(struct));",
     "['blue','Muerbel',1967,13,5]"},
    {"sysfuncinversesort2", "inversesort([100,20,3])", "[100,20,3]"},
    {"sysfuncinversesortalphabetic1",
     "var struct = { 'name': 'Muerbel'; 'day':  13; 'month': 5; 'year': 1967; 'color': 'blue'}; "
     "inversesortalphabetic(collectionvalues(struct));",
     "['blue','Muerbel',5,1967,13]"},
    {"sysfuncinversesortalphabetic2", "inversesortalphabetic([100,20,3])", "[3,20,100]"},
    {"sysfuncsortnumeric1",
     "var struct = { 'name': 'Muerbel'; 'day':  13; 'month': 5; 'year': 1967; 'color': 'blue'}; "
     "sortnumeric(collectionvalues(struct));",
     "[5,13,1967,'blue','Muerbel']"},
    {"sysfuncsortnumeric2", "sortnumeric([100,20,3])", "[3,20,100]"},
    {"sysfuncinversesortnumeric1",
     "var struct = { 'name': 'Muerbel'; 'day':  13; 'month': 5; 'year': 1967; 'color': 'blue'}; "
     "inversesortnumeric(collectionvalues(struct));",
     "['Muerbel','blue',1967,13,5]"},
    {"sysfuncinversesortnumeric2", "inversesortnumeric([100,20,3])", "[100,20,3]"},
    {"sysfuncsortignorecase",
     "var struct = { 'name': 'Muerbel'; 'day':  13; 'month': 5; 'year': 1967; 'color': 'blue'}; "
     "sortignorecase(collectionvalues(struct));",
     "[13,1967,5,'blue','Muerbel']"},
    {"sysfuncinversesortignorecase",
     "var struct = { 'name': 'Muerbel'; 'day':  13; 'month': 5; 'year': 1967; 'color': 'blue'}; "
     "inversesortignorecase(collectionvalues(struct));",
     "['Muerbel','blue',5,1967,13]"},
    {"sysfuncusercompare1",
     "function lessthan(a,b){   if (a.toupper() == 'FIRST') return true;   if (b.toupper() == "
     "'FIRST')      return false;   return false;}; sort(['second','first'],'lessthan');",
     "['first','second']"},
    {"sysfuncsortcompareinvalid",
     "var struct = { 'name': 'Muerbel'; 'day':  13; 'month': 5; 'year': 1967; 'color': 'blue'}; "
     "sort(collectionvalues(struct),'missingcomparefunc');",
     "<error> sysfuncsortcompareinvalid Line 1 Col 91 compare function missingcomparefunc($$) not "
     "found"},
    {"sysfuncsortcomparestringfunc1",
     "function less(a,b) { if (isnumber(a) && isnumber(b)) return a < b; else { var va = "
     "(string)a; var vb = (string)b;  va < vb;}} var struct = { 'name': 'Muerbel'; 'day':  13; "
     "'month': 5; 'year': 1967; 'color': 'blue'}; sort(collectionvalues(struct),'less');",
     "[5,13,1967,'Muerbel','blue']"},
    {"sysfuncsortcomparestringfunc2",
     "var usedop = 0; function less(&a,&b,&op) { usedop = op; if (isnumber(a) && isnumber(b)) "
     "return a < b; else (string)a < (string)b; } var struct = { 'name': 'Muerbel'; 'day':  13; "
     "'month': 5; 'year': 1967; 'color': 'blue'}; sort(collectionvalues(struct),'less', 'test') + "
     "'|'+usedop;",
     "[5,13,1967,'Muerbel','blue']|test"},
    {"sysfuncsortcomparenumbers",
     "var compares = 0; var v; for (var i = 100; i >= 0; i--) v.push(i); function less(a,b) { "
     "compares++; return a < b; } var s= sort(v,'less'); var result= 'correct'; for (var j = 0; j "
     "< 100; j++) if (s[j]+1 != s[j+1]) result= 'fail'; result + '|'+ (compares >= 50 ? "
     "'ok':'fail');",
     "correct|ok"},
    {"sysfuncinversesortcomparenumbers",
     "var compares = 0; var v; for (var i = 100; i >= 0; i--) v.push(i); function less(a,b) { "
     "compares++; return a < b; } var s= inversesort(v,'less'); var result= 'correct'; for (var j "
     "= 0; j < 100; j++) if (s[j] != s[j+1]+1) result= 'fail'; result + '|'+ (compares >= 50 ? "
     "'ok':'fail');",
     "correct|ok"},
    {"sysfuncsortempty1", "var list; list.sort();", "[]"},
    {"sysfuncsortempty2", "var list = []; list.sort();", "[]"},
    {"sysfuncgrepkeys1",
     "var struct = { 'name': 'Muerbel'; 'day':  13; 'month': 5; 'year': 1967; 'color': 'blue'}; "
     "grepkeys(struct, '=~', 'o');",
     "{color: 'blue', month: 5}"},
    {"sysfuncgrepcollectionvalues1",
     "var struct = { 'name': 'Muerbel'; 'day':  13; 'month': 5; 'year': 1967; 'color': 'blue'}; "
     "grepvalues(struct, '>=', 10, '<=', 10000);",
     "{day: 13, year: 1967}"},
    {"sysfuncgrepcollectionvalues2",
     "var struct = { 'name': 'Muerbel'; 'day':  13; 'month': 5; 'year': 1967; 'color': 'blue'}; "
     "grepvalues(struct, 'in', '13,blue');",
     "{color: 'blue', day: 13}"},
    {"sysfuncgrepvectorvalues1",
     "var arr = ['Muerbel', 'dorvik', 'lisander', 'ovenna', 'tamsira']; grepvalues(arr, 'in', "
     "'tamsira,dorvik')",
     "['dorvik','tamsira']"},
    {"sysfuncgrepvectorvalues2",
     "var arr = ['Muerbel', 'dorvik', 'lisander', 'ovenna', 'tamsira']; grepvalues(arr, '!in', "
     "'Muerbel,lisander,ovenna')",
     "['dorvik','tamsira']"},
    {"sysfuncgrepvectorvalues3", "var arr = [ 1, 2, 3, 4, 5, 6]; grepvalues(arr, 'in', '2-4')",
     "[2,3,4]"},
    {"sysfuncgrepvectorvalues4", "var arr = [ 1, 2, 3, 4, 5, 6]; grepvalues(arr, 'in', '3;3;3')",
     "[3]"},
    {"sysfuncgrepvectorvalues5",
     "var arr = [ 1, 2, 3, 4, 5, 6,10]; grepvalues(arr, '=~', '[16789]+')", "[1,6,10]"},
    {"sysfuncgrepvectorvalues6", "var arr = [ 1, 2, 3, 4, 5, 6,10]; grepvalues(arr, '<', 2)",
     "[1]"},
    {"sysfuncgrepvectorvalues7", "var arr = [ 1, 2, 3, 4, 5, 6,10]; grepvalues(arr, '<=', 2)",
     "[1,2]"},
    {"sysfuncgrepvectorvalues8", "var arr = [ 1, 2, 3, 4, 5, 6,10]; grepvalues(arr, '>', 6)",
     "[10]"},
    {"sysfuncgrepvectorvalues9", "var arr = [ 1, 2, 3, 4, 5, 6,10]; grepvalues(arr, '>=', 6)",
     "[6,10]"},
    {"sysfuncgrepvectorvalues10",
     "var arr = [ 1, 2, 3, 4, 5, 6,10]; grepvalues(arr, '>', 3, '<', 5)", "[4]"},

    // 397: Eval and translation.
    {"sysfunceval1", "eval('3+4*5')", "23"},
    {"sysfunceval2", "eval('3/0')", "<evalerror> Line 1 Col 3 division by 0",
     SuiteCheck::mustcontaintext},
    {"sysfunceval3", "eval('3+(4*')", "<evalerror> Line 1 Col 6 invalid syntax: unexpected token",
     SuiteCheck::mustcontaintext},
    {"sysfunctr1", "translate('invalid syntax:', 'scriptscanner')", "invalid syntax:"},

    // 401: The clipboard.
    {"sysfuncsetclipboard1",
     "var input = random(); setclipboardtext(input);  var output = getclipboardtext(); input == "
     "output ? 1 : 0",
     "1"},

    // 402: Includes.
    {"sysfuncincludeinvalid", "include('notexistentinclude.ostrel'); myincludedfunc(25);",
     "<error> sysfuncincludeinvalid Line 1 Col 1 include file not found in include path: "
     "notexistentinclude.ostrel"},
    {"sysfuncincludemycode", "include('myinclude.ostrel'); myincludedfunc(64);", "8"},
    {"sysfuncincludefile",
     "var tempfile = gettemporaryfolder('inc.ostrel'); closedfilewritetext(tempfile, 'function "
     "myexternfunc(x) { return x*x*x; }');  include(tempfile); var result = myexternfunc(3); "
     "tempfile.deletefileforever();result;",
     "27"},

    // 405: Parameters and copies.
    {"userfunctionduplicateparam",
     "function f(&refparam) { refparam = 3; }; var x = 17; f(x.duplicate()); x;", "17"},
    {"userfunctionwrongparam",
     "var globalname = 'global'; function f(&globalname, value) { globalname = value; return "
     "globalname; }; var y = 'old'; f(y, 'new') + '|'+globalname;",
     "new|global"},
    {"duplicatestructure1",
     "var st = { A: 0x41, B: 0x42, C: 0x43}; var std = st.duplicate(); std.B = 'new'; "
     "st.tostring() + ','+std.tostring()",
     "{A: 65, B: 66, C: 67},{A: 65, B: 'new', C: 67}"},
    {"duplicatestructure2",
     "var st = { A: 0x41, B: 0x42, C: 0x43}; var std = st.duplicate(); st.B = 'new'; st.tostring() "
     "+ ','+std.tostring()",
     "{A: 65, B: 'new', C: 67},{A: 65, B: 66, C: 67}"},
    {"duplicatevector1",
     "var v = [ 'A','B','C']; var vd= v.duplicate(); vd[1] = 'X'; v.tostring() + ','+vd.tostring()",
     "['A','B','C'],['A','X','C']"},
    {"duplicatevector2",
     "var v = [ 'A','B','C']; var vd= v.duplicate(); v[1] = 'X'; v.tostring() + ','+vd.tostring()",
     "['A','X','C'],['A','B','C']"},
    {"duplicatestring1", "var v = 'hello'; var vd= v.duplicate(); vd += 'XXX'; v + ','+vd",
     "hello,helloXXX"},
    {"duplicatestring2", "var v = 'hello'; var vd= v.duplicate(); v += 'XXX'; v + ','+vd",
     "helloXXX,hello"},

    // 413: Run control, and the check of the exit code.
    {"sysfuncdie", "die('abort')", "<error> sysfuncdie Line 1 Col 1 abort"},
    {"sysfuncexit", "exit('-17')", ""},
    {"testoutputofexit1", {}, "-17", SuiteCheck::areequal, SuiteField::exitcode},
    {"sysfuncuserexception",
     "var result = 'nothing'; try { throwexception('myexception'); } catch(var e) { result=e.what; "
     "};result;  ",
     "myexception"},

    // 417: Sound.
    {"sysfuncbeep0", "beep()", ""},
    {"sysfuncbeep1", "beep('warning')", ""},

    // 419: CSV and integer range lists.
    {"makecsvline1", "var vec = ['a','b c','d'];makecsvline(vec,',');", "a,\"b c\",d\n"},
    {"parsecsvline1", "join('|', parsecsvline('a;b;\"c d\"'));", "a|b|c d"},
    {"splitcsvlines1", "join('|', splitcsvlines('a;b;\\n\"c\\nd\";\"e f\";'));",
     "a;b;|\"c\nd\";\"e f\";"},
    {"parseintrangelist1", "parseintrangelist('1,2 3;5-7 9');", "[1,2,3,5,6,7,9]"},
    {"parseintrangelist2", "parseintrangelist(' 5 - 1 ');", "[5,4,3,2,1]"},
    {"parseintrangelist3", "parseintrangelist('  10  ');", "[10]"},
};

}  // namespace

// Hands out a view of the table, not a copy. The array has static storage duration, so the span
// and its elements stay valid after the return and callers own nothing to free. The elements are
// const, so a caller can walk the rows but not change them. Walk them from first to last: the rows
// with an empty script depend on the run before them, so sorting, shuffling or filtering cases
// would have testoutputofexit1, for one, compare "-17" with the exit code of a run other than
// sysfuncexit.
std::span<const SuiteCase> systemfunctioncases() {
    // The array converts to the span implicitly, and the length comes from the array's type. The
    // array's size is in turn deduced from its initializer, so adding or removing a row changes
    // the span's length with no count to update here. This works only while cases is a real array:
    // a plain pointer to the first row would carry no length and would not convert.
    return cases;
}

}  // namespace ostrel
