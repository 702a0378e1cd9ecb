// The standard streams a program was started without (`>&-`, as cron jobs and daemons are
// sometimes started): their descriptors are taken before anything else is opened, so that no file
// the program opens becomes its standard output or error and gets what is meant for the stream.
#pragma once

namespace ostrel::platform {

// Takes each of descriptors 0, 1 and 2 that is closed with /dev/null, opened the other way round
// (0 for writing only, 1 and 2 for reading only), or where /dev/null cannot be opened with the
// root folder opened for neither: a read or write there fails with EBADF, as on the closed
// stream, and programs started from here inherit the same. Call it first in main.
void takeclosedstandardstreams();

}  // namespace ostrel::platform
