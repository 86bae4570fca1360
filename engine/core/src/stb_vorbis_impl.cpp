// The Ogg decoder's code: the desktop links Debian's stb library, a page compiles it.
#include <stb_vorbis.h>
