#pragma once
// "talu": the demo's music, about 3.5 minutes in D minor.
#include "xm_writer.h"

// Composes the whole module: instruments, patterns and order list. The song
// ends after its last pattern (the restart position lies past the order list).
XmModule compose_talu();
