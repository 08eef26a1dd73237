// One offscreen GUI application for every card case; HOME in a temporary folder.
#include "GuiTestMain.h"

int main(int argc, char** argv) { return RunGuiTests(argc, argv); }
