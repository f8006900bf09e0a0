#pragma once

// What tesmora-tables needs from the platform: the entry point, which hands
// the arguments to Run as UTF-8, and text out to a console, a pipe or a file.
// One source per platform: console-posix.cpp and console-win32.cpp.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The program itself (main.cpp): its exit status for these arguments.
int Run(const std::vector<std::string>& arguments);

// Writes UTF-8 text to stdout or stderr. A Windows console gets it as UTF-16
// through WriteConsoleW, which shows Chinese whatever the console's code page
// is and leaves that code page alone; a pipe or a file gets the UTF-8 bytes.
void Print(std::FILE* stream, std::string_view text);

// Before a family's tables are made: blocks of a megabyte and more mapped
// on their own, so that each is given back when freed (where the C library
// would keep them in the heap of the thread that made them). A single
// design keeps the library's own choice: its passes reuse their freed
// blocks instead of mapping fresh pages each time.
void MapLargeBlocks();
