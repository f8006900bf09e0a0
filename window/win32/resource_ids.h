#pragma once

// Shared by the resource script and the code.
#define IDI_TESMORA 1
#define IDB_COMMAND1 101
