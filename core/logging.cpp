// easylogging++ keeps its storage in exactly one translation unit of the library; every other
// unit reaches the same loggers through the header.
#include <easylogging++.h>

INITIALIZE_EASYLOGGINGPP
