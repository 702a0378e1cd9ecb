// Tells by what name it was started: appends to the file STARTEDNAME_OUT names the name the system
// started it by (AT_EXECFN) and its arguments, and, where its first argument names a file it can
// read, that file's first line, as the interpreter of a binfmt_misc handler reads the program it
// is handed.
#include <sys/auxv.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char* argv[]) {
    const char* out = std::getenv("STARTEDNAME_OUT");
    if (out == nullptr) return 2;
    std::ofstream file(out, std::ios::app);
    const auto* execfn = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
    file << "execfn " << (execfn != nullptr ? execfn : "") << "\nargv";
    for (int at = 0; at < argc; ++at) file << ' ' << argv[at];
    file << '\n';
    std::ifstream program(argc > 1 ? argv[1] : "");
    std::string line;
    if (std::getline(program, line)) file << "program " << line << '\n';
    return file.good() ? 0 : 1;
}
