#include "overlay/UiWords.h"

UiWords gUi;
