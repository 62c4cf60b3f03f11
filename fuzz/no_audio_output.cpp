// The music loader is linked without a front end: no output device.
#include "flow/platform.h"

bool audio_output_open(int) { return false; }
void audio_output_close() {}
