/*
 * Hands the command line to the moderator's start-up and returns its exit status.
 */
#include "booth/ModeratorApp.h"

int main(int argc, char** argv) { return MacModeratorMain(argc, argv); }
