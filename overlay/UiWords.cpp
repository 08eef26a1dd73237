/*
 * Gives each thread its own words, starting from the defaults.
 */
#include "overlay/UiWords.h"

thread_local UiWords gUi;
