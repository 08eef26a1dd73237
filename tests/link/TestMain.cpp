// One application object for every link case, in a private home folder.
#include "WidgetTestMain.h"

int main(int argc, char** argv) { return RunWidgetTests(argc, argv); }
