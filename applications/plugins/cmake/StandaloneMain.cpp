// Entry point of a standalone editor program; the model name and window colour come from the build.
#include "gui_standalone/zandorix_StandaloneFilterApp.h"

int main (int argc, char* argv[]) { return zandorix::runStandalone (TL_STANDALONE_MODEL, TL_STANDALONE_COLOUR, argc, argv); }
